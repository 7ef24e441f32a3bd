/*
 * Builds the look back at earlier years in two forms, a card with one row per year and a wrapping
 * row of pills. Both builders return null for an empty list, so a caller must check before placing
 * the result. A click hands the whole year to the given callback, and onThisDayFilter() turns a
 * year into the calendar filter that decides which pill is marked. Texts are set while building,
 * so a change of language needs the widgets built again.
 */
#include "ui/pages/home_on_this_day.h"

#include "core/localization/app_strings.h"
#include "kit/app_glyphs.h"
#include "kit/pill.h"
#include "kit/theme_hub.h"
#include "kit/wrap_row.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// simplified() trims the ends and joins runs of whitespace, so a title of only spaces counts as
// missing and the content's first line is used. The result is empty when that line is blank too,
// as with a content that begins with a line break.
QString shownTitle(const DiaryEntry& entry) {
    const QString title = entry.title.simplified();
    if (!title.isEmpty()) return title;
    return entry.content.section(QLatin1Char('\n'), 0, 0).simplified();
}

// One earlier year: "1 year ago · 2024" over the first titles of its entries.
class OnThisDayRow : public QAbstractButton {
public:
    OnThisDayRow(const OnThisDayYear& year, QWidget* parent) : QAbstractButton(parent) {
        const AppStrings s = AppStrings::current();
        m_heading = s.yearsAgo(year.yearsAgo) + QStringLiteral(" · ") + QString::number(year.year);
        // At most two titles are listed. With more entries a third line gives the count of them
        // all, not of the remainder: five entries show two titles and the label for 5.
        for (const DiaryEntry& entry : year.entries.mid(0, 2)) m_titles << shownTitle(entry);
        if (year.entries.size() > 2) m_titles << s.entryCountLabel(int(year.entries.size()));
        setCursor(Qt::PointingHandCursor);
        // paintEvent() draws m_heading itself; the button's text serves as its name for
        // accessibility tools.
        setText(m_heading);
        // A button's size hint is its least width; the titles elide instead.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // Follows the layout in paintEvent(): the heading ends at 28, each title line takes 20, and 2
    // pixels stay free below. One entry makes 50 pixels, two make 70, and three or more make 90. A
    // change to the line heights there has to be made here as well.
    QSize sizeHint() const override { return {280, 30 + 20 * int(m_titles.size())}; }
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = theme.scheme.onSurface;
        // Pressed is tested before hovered, since a button held down is normally under the mouse
        // too.
        fill.setAlphaF(isDown() ? 0.09 : underMouse() ? 0.06 : 0.03);
        p.setPen(QPen(theme.divider, 1.0));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
        // The right inset of 30 keeps text clear of the chevron, which starts 26 pixels from the
        // right edge.
        const qreal left = 14, right = 30;
        const QFont head = theme.text.titleSmall.withWeight(700).font();
        p.setFont(head);
        p.setPen(theme.scheme.primary);
        p.drawText(QRectF(left, 6, width() - left - right, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   m_heading);
        const QFont body = theme.text.bodySmall.font();
        p.setFont(body);
        p.setPen(theme.scheme.onSurface);
        const QFontMetrics fm(body);
        for (int i = 0; i < m_titles.size(); ++i) {
            p.drawText(QRectF(left, 28 + i * 20, width() - left - right, 20),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       fm.elidedText(m_titles[i], Qt::ElideRight, int(width() - left - right)));
        }
        paintGlyph(p, AppGlyph::chevronRight, QRectF(width() - 26, height() / 2.0 - 8, 16, 16),
                   theme.mutedText());
    }
    void enterEvent(QEnterEvent* e) override {
        // The fill depends on underMouse(), so entering and leaving must each ask for a repaint.
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    QString m_heading;
    QStringList m_titles;
};

// The sidebar's card look, so the card sits among the overview and filter cards
// as one of them.
class OnThisDayCard : public QWidget {
public:
    explicit OnThisDayCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const DiaryTheme& theme = ThemeHub::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A theme may leave card values unset: an invalid colour falls back to the scheme's
        // surface, an invalid border to the divider, and the border is drawn at least 1 pixel
        // wide.
        p.setBrush(theme.card.color.isValid() ? theme.card.color : theme.scheme.surface);
        p.setPen(QPen(theme.card.border.isValid() ? theme.card.border : theme.divider,
                      std::max<qreal>(theme.card.borderWidth, 1.0)));
        // A radius of 40 is cut to 26, one of 12 is kept, and zero or less becomes 24.
        const qreal r = theme.card.radius > 0 ? std::min<qreal>(theme.card.radius, 26) : 24;
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r, r);
    }
};

// Dates are compared only after the modes agree, so a day filter never equals a range filter, even
// over the same date. Two filters of mode "all" have no dates to compare and are equal.
bool sameFilter(const CalendarFilter& a, const CalendarFilter& b) {
    if (a.mode != b.mode) return false;
    if (a.isDay()) return a.day == b.day;
    if (a.isRange() && b.isRange())
        return a.range->start == b.range->start && a.range->end == b.range->end;
    return a.mode == CalendarFilterMode::all;
}

}  // namespace

// Entries that all fall on one day give a day filter, not a range with equal ends. A pill's mark
// relies on this rule: sameFilter() would not match a range from 5 to 5 March with the day filter
// for 5 March.
CalendarFilter onThisDayFilter(const OnThisDayYear& year) {
    if (year.firstDay == year.lastDay) return CalendarFilter::forDay(year.firstDay);
    return CalendarFilter::forRange(year.firstDay, year.lastDay);
}

// The rows are children of the card, and the card belongs to the given parent. With a null parent
// the caller owns the card.
QWidget* buildOnThisDayCard(const QList<OnThisDayYear>& years, OnThisDayChoice choose,
                            QWidget* parent) {
    if (years.isEmpty()) return nullptr;
    const AppStrings s = AppStrings::current();
    const DiaryTheme& theme = ThemeHub::current();
    auto* card = new OnThisDayCard(parent);
    card->setObjectName(QStringLiteral("home-on-this-day-card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(8);
    // Styled once: Home builds its sidebar again when the theme changes.
    auto* title = new QLabel(s.onThisDayTitle(), card);
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme.text.titleMedium.withWeight(800).font());
    QPalette pal = title->palette();
    pal.setColor(QPalette::WindowText, theme.scheme.onSurface);
    title->setPalette(pal);
    column->addWidget(title);
    for (const OnThisDayYear& year : years) {
        auto* row = new OnThisDayRow(year, card);
        row->setObjectName(QStringLiteral("home-on-this-day-%1").arg(year.year));
        // The callback and the year are captured by value, because clicks come long after the loop
        // variable and the caller's list may be gone.
        QObject::connect(row, &QAbstractButton::clicked, card, [choose, year] { choose(year); });
        column->addWidget(row);
    }
    return card;
}

QWidget* buildOnThisDayPills(const QList<OnThisDayYear>& years, const CalendarFilter& current,
                             OnThisDayChoice choose, QWidget* parent) {
    if (years.isEmpty()) return nullptr;
    const AppStrings s = AppStrings::current();
    auto* row = new WrapRow(parent);
    row->setObjectName(QStringLiteral("home-on-this-day-pills"));
    for (const OnThisDayYear& year : years) {
        const CalendarFilter filter = onThisDayFilter(year);
        // The mark is worked out once from the filter passed in, so a later change of filter shows
        // only when the pills are built again.
        const bool selected = sameFilter(current, filter);
        // The first pill names the feature; the others only their years.
        const QString label =
            (year.year == years.first().year ? s.onThisDayTitle() + QStringLiteral(" · ")
                                             : QString()) +
            s.yearsAgo(year.yearsAgo);
        auto* pill = new Pill(label, row);
        pill->setObjectName(QStringLiteral("home-on-this-day-%1").arg(year.year));
        pill->setGlyph(AppGlyph::lookBack);
        pill->setSelected(selected);
        pill->setCursor(Qt::PointingHandCursor);
        pill->setOnPressed([choose, year] { choose(year); });
        row->add(pill);
    }
    return row;
}

}  // namespace velmora
