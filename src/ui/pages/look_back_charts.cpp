/*
 * Draws the two charts fed from one LookBackYear: monthly bars stacked by mood, and a row per top
 * tag with its count and mood mix. Both widgets keep copies of the year, the palette and the
 * language flag from their last setData, and painting, hit testing and tooltips read those copies.
 * Surface and text colours are looked up at paint time, but mood colours come from the stored
 * palette, so a new theme needs a fresh setData as well as a repaint. A tooltip event turns the
 * mouse position into a month or tag index, then into text.
 */
#include "ui/pages/look_back_charts.h"

#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

namespace {

// Pixel heights: the strip under the bars for month labels, and one row of the tag list. Painting
// and hit testing both divide by kTagRow, so they stay in step.
constexpr int kAxisRow = 20;
constexpr int kTagRow = 34;

int total(const MoodCounts& counts) {
    int sum = 0;
    for (int count : counts) sum += count;
    return sum;
}

// Builds the strings from the flag given to setData rather than from the application's current
// language, so texts match the data on display.
AppStrings stringsFor(bool chinese) {
    return AppStrings(chinese ? QLocale(QLocale::Chinese) : QLocale(QLocale::English));
}

// A horizontal run of the mood colours, each as wide as its share.
void paintMoodMix(QPainter& p, const QRectF& box, const MoodCounts& counts,
                  const LookBackPalette& palette) {
    // An empty mix draws nothing, which also keeps the division by sum below away from zero.
    const int sum = total(counts);
    if (sum <= 0) return;
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setClipPath(clip);
    qreal x = box.left();
    for (const QString& id : palette.ordered(counts)) {
        // The multiplication comes first and is done in qreal, so the share isn't cut to an
        // integer: counts of 3 and 1 in a box 80 wide give 60 and 20.
        const qreal w = box.width() * counts.value(id) / sum;
        p.fillRect(QRectF(x, box.top(), w, box.height()), palette.color(id));
        x += w;
    }
    p.restore();
}

}  // namespace

// ------------------------------------------------------------ month bars

LookBackMonthBars::LookBackMonthBars(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("look-back-month-bars"));
    setMouseTracking(true);
    repaintOnThemeChange(this);
}

void LookBackMonthBars::setData(const LookBackYear& year, const LookBackPalette& palette,
                                bool chinese) {
    m_year = year;
    m_palette = palette;
    m_chinese = chinese;
    update();
}

QRect LookBackMonthBars::barArea(int month) const {
    // The whole twelfth of the widget belongs to the month, not just the painted bar. Rounding
    // outward to whole pixels can make neighbouring areas overlap by a pixel.
    const qreal slot = width() / 12.0;
    return QRectF(slot * (month - 1), 0, slot, height()).toAlignedRect();
}

int LookBackMonthBars::monthAt(const QPoint& pos) const {
    // Rejecting outside points first also covers a widget of zero width, whose rectangle contains
    // no point, so the division below is never by zero.
    if (!rect().contains(pos)) return 0;
    // At a width of 600 each slot is 50, so x = 125 gives 2.5, cut to 2, plus 1: March.
    return std::clamp(int(pos.x() / (width() / 12.0)) + 1, 1, 12);
}

QString LookBackMonthBars::toolTipFor(int month) const {
    if (month < 1 || month > 12) return {};
    // Months are numbered from 1 here and from 0 in the array; the range check above must come
    // first.
    const MoodCounts& counts = m_year.months[size_t(month - 1)];
    QString text = QStringLiteral("%1-%2 · ").arg(m_year.year).arg(month, 2, 10, QLatin1Char('0')) +
                   stringsFor(m_chinese).entryCountLabel(total(counts));
    const QString moods = m_palette.countsText(counts);
    if (!moods.isEmpty()) text += QLatin1Char('\n') + moods;
    return text;
}

void LookBackMonthBars::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Starts at 1 so that a year without entries doesn't divide by zero.
    int most = 1;
    for (const MoodCounts& month : m_year.months) most = std::max(most, total(month));
    const qreal slot = width() / 12.0;
    const qreal barWidth = std::min(28.0, slot * 0.6);
    // The 16 pixels taken off the top leave room for the count above the tallest bar. At a height
    // of 190 the bars get 154, and with a busiest month of 22 entries a month of 11 is 77 tall.
    const qreal chartHeight = height() - kAxisRow - 16;
    const QLocale locale = m_chinese ? QLocale(QLocale::Chinese) : QLocale(QLocale::English);
    QFont small = theme.text.labelMedium.font();
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(withAlpha(theme.scheme.outline, 0.3));
    p.drawLine(QPointF(0, 16 + chartHeight + 0.5), QPointF(width(), 16 + chartHeight + 0.5));
    for (int m = 0; m < 12; ++m) {
        const MoodCounts& counts = m_year.months[size_t(m)];
        const int sum = total(counts);
        const qreal x = slot * m + (slot - barWidth) / 2;
        const qreal full = chartHeight * sum / most;
        qreal bottom = 16 + chartHeight;
        // Stacked from the bottom in the library's order.
        QPainterPath clip;
        // One rounded outline clips the whole stack, so the mood segments can stay plain
        // rectangles.
        clip.addRoundedRect(QRectF(x, bottom - full, barWidth, full), 5, 5);
        p.save();
        p.setClipPath(clip);
        for (const QString& id : m_palette.ordered(counts)) {
            const qreal h = chartHeight * counts.value(id) / most;
            p.fillRect(QRectF(x, bottom - h, barWidth, h), m_palette.color(id));
            bottom -= h;
        }
        // The clip must go before the count and month label are drawn, since both lie outside the
        // bar.
        p.restore();
        p.setPen(theme.mutedText());
        if (sum > 0) {
            p.drawText(QRectF(slot * m, 16 + chartHeight - full - 16, slot, 14), Qt::AlignCenter,
                       QString::number(sum));
        }
        const QString label =
            m_chinese ? QString::number(m + 1) : locale.monthName(m + 1, QLocale::NarrowFormat);
        p.drawText(QRectF(slot * m, height() - kAxisRow, slot, kAxisRow), Qt::AlignCenter, label);
    }
}

bool LookBackMonthBars::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        showPlainToolTip(this, help->globalPos(), toolTipFor(monthAt(help->pos())));
        return true;
    }
    return QWidget::event(event);
}

// ------------------------------------------------------------- top tags

LookBackTopTags::LookBackTopTags(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("look-back-top-tags"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    repaintOnThemeChange(this);
}

void LookBackTopTags::setData(const LookBackYear& year, const LookBackPalette& palette,
                              bool chinese) {
    m_year = year;
    m_palette = palette;
    m_chinese = chinese;
    // The height depends on the number of tags, so it is fixed anew with each data set.
    setFixedHeight(heightForWidth(width()));
    update();
}

int LookBackTopTags::heightForWidth(int) const {
    // At least one row is kept, because an empty list still paints a sentence. Five tags take 170
    // pixels.
    return std::max<int>(1, int(m_year.topTags.size())) * kTagRow;
}

int LookBackTopTags::tagAt(const QPoint& pos) const {
    const int index = pos.y() / kTagRow;
    // Integer division rounds towards zero, so y = -5 would give row 0; the separate sign test
    // turns it into -1. The x position doesn't matter.
    return pos.y() >= 0 && index < m_year.topTags.size() ? index : -1;
}

QString LookBackTopTags::toolTipFor(int index) const {
    if (index < 0 || index >= m_year.topTags.size()) return {};
    const LookBackTag& tag = m_year.topTags[index];
    return tag.tag + QStringLiteral(" · ") + stringsFor(m_chinese).entryCountLabel(tag.entries) +
           QLatin1Char('\n') + m_palette.countsText(tag.moods);
}

void LookBackTopTags::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont body = theme.text.bodyMedium.font();
    if (m_year.topTags.isEmpty()) {
        p.setFont(body);
        p.setPen(theme.mutedText());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                   stringsFor(m_chinese).lookBackNoTags());
        return;
    }
    // Takes the first tag as the most used, so the list must arrive sorted by entries, highest
    // first; otherwise later bars would outgrow the span.
    const int most = std::max(1, m_year.topTags.first().entries);
    const qreal nameWidth = std::min(160.0, width() * 0.34);
    const qreal countWidth = 36;
    const qreal barLeft = nameWidth + countWidth + 8;
    const qreal barSpan = std::max(20.0, width() - barLeft);
    for (int i = 0; i < m_year.topTags.size(); ++i) {
        const LookBackTag& tag = m_year.topTags[i];
        const qreal y = i * kTagRow;
        QFont bold = body;
        bold.setWeight(QFont::DemiBold);
        p.setFont(bold);
        p.setPen(theme.scheme.onSurface);
        p.drawText(QRectF(0, y, nameWidth, kTagRow), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(bold).elidedText(tag.tag, Qt::ElideRight, int(nameWidth)));
        p.setFont(body);
        p.setPen(theme.mutedText());
        p.drawText(QRectF(nameWidth, y, countWidth, kTagRow), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(tag.entries));
        // Scaled against the top tag: at a width of 400 the span is 220, so a tag with half the
        // top count gets 110. Rare tags keep 10 pixels to stay visible.
        const qreal w = std::max(10.0, barSpan * tag.entries / most);
        paintMoodMix(p, QRectF(barLeft, y + kTagRow / 2.0 - 6, w, 12), tag.moods, m_palette);
    }
}

bool LookBackTopTags::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        showPlainToolTip(this, help->globalPos(), toolTipFor(tagAt(help->pos())));
        return true;
    }
    return QWidget::event(event);
}

}  // namespace velmora
