/*
 * Paints a year as a grid with a column per week and a row per weekday, month names above and a
 * legend of moods below. calendarSlot turns a date into a column and row, and geometryFor turns
 * the width into pixel sizes; painting, tooltips and clicks all go through these two, so they
 * agree on where a day lies. setData supplies the year, and until then nothing is painted and no
 * day can be hit.
 */
#include "ui/pages/look_back_calendar.h"

#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace velmora {

namespace {

constexpr qreal kMonthRow = 22;
constexpr qreal kLegendRow = 34;
constexpr qreal kMaxCell = 17;

}  // namespace

// An English system keeps its region's own first day, so British English starts on Monday. A
// system in another language falls back to the United States rule, Sunday, because the texts are
// then English.
Qt::DayOfWeek lookBackWeekStart(bool chinese, const QLocale& system) {
    if (chinese) return Qt::Monday;
    if (system.language() == QLocale::English) return system.firstDayOfWeek();
    return QLocale(QLocale::English, QLocale::UnitedStates).firstDayOfWeek();
}

// Counts days from 1 January, shifted by the row that day falls on; adding 7 keeps the remainder
// from going negative. With weeks from Sunday, 1 January 2024 is a Monday in row 1, and 1 March is
// 60 days later: 61 gives column 8, row 5.
CalendarSlot calendarSlot(QDate day, Qt::DayOfWeek weekStart) {
    const QDate first(day.year(), 1, 1);
    const int firstRow = (first.dayOfWeek() - int(weekStart) + 7) % 7;
    const int offset = int(first.daysTo(day)) + firstRow;
    return {offset / 7, offset % 7};
}

// Usually 53, but a leap year that starts in the last row needs 54: with weeks from Sunday, 31
// December 2000 has offset 371, which is column 53 counted from 0.
int calendarColumns(int year, Qt::DayOfWeek weekStart) {
    return calendarSlot(QDate(year, 12, 31), weekStart).column + 1;
}

LookBackCalendar::LookBackCalendar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("look-back-calendar"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnThemeChange(this);
}

void LookBackCalendar::setData(const LookBackYear& year, const LookBackPalette& palette,
                               bool chinese, Qt::DayOfWeek weekStart) {
    m_year = year;
    m_palette = palette;
    m_chinese = chinese;
    m_weekStart = weekStart;
    // The column count and the label width depend on the data just stored, so the height has to be
    // worked out again after it.
    setFixedHeight(heightForWidth(width()));
    update();
}

LookBackCalendar::Geometry LookBackCalendar::geometryFor(int width) const {
    const qreal labelWidth = m_chinese ? 22 : 34;
    // Before there is data, 53 columns stand in so that a height can be given. At width 776 with
    // 34 for labels, 742 / (53 * 7 / 6) gives cells of 12 and gaps of 2.
    const int cols = m_year.year > 0 ? columns() : 53;
    // Each column is a cell and a gap of a sixth of it.
    const qreal cell = std::clamp((width - labelWidth) / (cols * 7.0 / 6.0), 4.0, kMaxCell);
    return {labelWidth, kMonthRow, cell, cell / 6.0};
}

int LookBackCalendar::heightForWidth(int width) const {
    const Geometry g = geometryFor(width);
    return int(g.top + 7 * (g.cell + g.gap) + kLegendRow);
}

QRectF LookBackCalendar::cellRect(const Geometry& g, const CalendarSlot& slot) const {
    return QRectF(g.left + slot.column * (g.cell + g.gap), g.top + slot.row * (g.cell + g.gap),
                  g.cell, g.cell);
}

QDate LookBackCalendar::dayAt(const QPoint& pos) const {
    if (m_year.year <= 0) return {};
    const Geometry g = geometryFor(width());
    const int column = int((pos.x() - g.left) / (g.cell + g.gap));
    const int row = int((pos.y() - g.top) / (g.cell + g.gap));
    // The conversion to int rounds towards zero, so a point just left of or above the grid would
    // otherwise count as column or row 0.
    if (pos.x() < g.left || pos.y() < g.top || row > 6 || column >= columns()) return {};
    if (!cellRect(g, {column, row}).adjusted(-g.gap, -g.gap, 0, 0).contains(pos)) return {};
    const QDate first(m_year.year, 1, 1);
    const int firstRow = calendarSlot(first, m_weekStart).row;
    // Reverses calendarSlot: column 8, row 5 with a first row of 1 is 60 days after 1 January.
    // Slots before the first or after the last day of the year land in a neighbouring year and
    // give no date.
    const QDate day = first.addDays(column * 7 + row - firstRow);
    return day.year() == m_year.year ? day : QDate();
}

QPoint LookBackCalendar::centreOf(QDate day) const {
    return cellRect(geometryFor(width()), calendarSlot(day, m_weekStart)).center().toPoint();
}

QString LookBackCalendar::toolTipFor(QDate day) const {
    if (!day.isValid()) return {};
    const AppStrings strings(m_chinese ? QLocale(QLocale::Chinese) : QLocale(QLocale::English));
    const LookBackDayCell cell = m_year.days.value(day);
    QString text = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" · ") +
                   strings.entryCountLabel(cell.entries);
    const QString moods = m_palette.countsText(cell.moods);
    if (!moods.isEmpty()) text += QLatin1Char('\n') + moods;
    return text;
}

// An invalid colour makes paintEvent draw the bordered empty cell. One to four entries give
// strengths of 0.4, 0.6, 0.8 and 1.0, and more entries stay at 1.0.
QColor LookBackCalendar::fillOf(QDate day) const {
    const auto it = m_year.days.constFind(day);
    if (it == m_year.days.cend() || it->entries <= 0) return {};
    // One entry gives a light fill, four or more the full colour.
    const qreal strength = 0.4 + 0.6 * (std::min(it->entries, 4) - 1) / 3.0;
    return withAlpha(m_palette.color(it->moodId), strength);
}

void LookBackCalendar::paintEvent(QPaintEvent*) {
    if (m_year.year <= 0) return;
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Geometry g = geometryFor(width());
    const QLocale locale = m_chinese ? QLocale(QLocale::Chinese) : QLocale(QLocale::English);

    QFont small = theme.text.labelMedium.font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(theme.mutedText());
    // Month labels over the column of each month's first day.
    for (int month = 1; month <= 12; ++month) {
        const CalendarSlot slot = calendarSlot(QDate(m_year.year, month, 1), m_weekStart);
        const QRectF cell = cellRect(g, slot);
        p.drawText(QRectF(cell.left(), 0, 60, kMonthRow - 4), Qt::AlignLeft | Qt::AlignBottom,
                   locale.monthName(month, QLocale::ShortFormat));
    }
    // Every other weekday on the left, from the week's first.
    for (int row = 0; row < 7; row += 2) {
        // QLocale numbers days from 1 for Monday to 7 for Sunday. With weeks from Sunday, row 0
        // gives 7 and row 2 wraps round to 2, Tuesday.
        const int weekday = (int(m_weekStart) - 1 + row) % 7 + 1;
        const QRectF cell = cellRect(g, {0, row});
        p.drawText(
            QRectF(0, cell.top() - 2, g.left - 4, cell.height() + 4),
            Qt::AlignRight | Qt::AlignVCenter,
            locale.dayName(weekday, m_chinese ? QLocale::NarrowFormat : QLocale::ShortFormat));
    }

    const QColor empty = withAlpha(theme.scheme.onSurface, theme.isDark() ? 0.08 : 0.05);
    const QColor emptyBorder = withAlpha(theme.scheme.outline, 0.25);
    const qreal radius = std::max<qreal>(1.5, g.cell / 4.5);
    const QDate last(m_year.year, 12, 31);
    for (QDate day(m_year.year, 1, 1); day <= last; day = day.addDays(1)) {
        const QRectF cell = cellRect(g, calendarSlot(day, m_weekStart));
        const QColor fill = fillOf(day);
        if (fill.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
        } else {
            p.setPen(QPen(emptyBorder, 0.8));
            p.setBrush(empty);
        }
        // The inset is half the 0.8 border, which keeps the line inside the cell.
        p.drawRoundedRect(cell.adjusted(0.4, 0.4, -0.4, -0.4), radius, radius);
    }

    // The legend: each mood of the library, its colour and its emoji.
    qreal x = g.left;
    // Starts 10 below the grid and is 20 high, so it fits the 34 that heightForWidth reserves.
    const qreal y = g.top + 7 * (g.cell + g.gap) + 10;
    QFont emojiFont = small;
    emojiFont.setPixelSize(14);
    for (const LookBackPalette::Mood& mood : m_palette.moods()) {
        p.setPen(Qt::NoPen);
        p.setBrush(mood.color);
        p.drawRoundedRect(QRectF(x, y + 4, 12, 12), 3, 3);
        p.setFont(emojiFont);
        p.setPen(theme.scheme.onSurface);
        const qreal w = QFontMetricsF(emojiFont).horizontalAdvance(mood.emoji) + 4;
        p.drawText(QRectF(x + 16, y, w, 20), Qt::AlignLeft | Qt::AlignVCenter, mood.emoji);
        x += 16 + w + 12;
    }
}

// Cards lay their children out by size hint; the calendar's height follows its width.
void LookBackCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int wanted = heightForWidth(width());
    // Setting the height causes another resize. The wanted height depends on the width alone, so
    // the next pass finds it unchanged and stops.
    if (height() != wanted) setFixedHeight(wanted);
}

void LookBackCalendar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const QDate day = dayAt(event->position().toPoint());
    // The place of release decides the day; gaps and margins give none, and the callback may be
    // unset.
    if (day.isValid() && m_onDayClicked) m_onDayClicked(day);
}

bool LookBackCalendar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        showPlainToolTip(this, help->globalPos(), toolTipFor(dayAt(help->pos())));
        return true;
    }
    return QWidget::event(event);
}

}  // namespace velmora
