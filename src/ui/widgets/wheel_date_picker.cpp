/*
 * Draws scrolling columns of text and joins three of them into a date chooser held between two
 * dates. A column keeps a whole index and a fractional offset: drags move just the offset, while
 * clicks, releases, wheel notches and arrow keys go through setCurrentIndex, which changes the
 * index at once and lets an animation bring the offset after it. The index signal leads to
 * columnChanged, which works out a date from the three indexes, refills the columns and announces
 * it. Refilling through setItems emits no signal, so this does not loop.
 */
#include "ui/widgets/wheel_date_picker.h"

#include "kit/focus_ring.h"

#include "kit/theme_hub.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

WheelColumn::WheelColumn(QWidget* parent) : QWidget(parent), m_snap(new QVariantAnimation(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(216);
    m_snap->setDuration(160);
    m_snap->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_snap, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setOffset(v.toReal()); });
}

// Emits no currentIndexChanged, so a refill is not taken for a user's choice. An empty list gives
// the upper bound 0 rather than -1, which keeps the clamp valid.
void WheelColumn::setItems(const QStringList& items, int currentIndex) {
    m_items = items;
    // A snap still running would go on writing offsets meant for the old rows.
    m_snap->stop();
    m_index = std::clamp(currentIndex, 0, std::max(0, int(items.size()) - 1));
    m_offset = m_index;
    update();
}

void WheelColumn::setCurrentIndex(int index, bool animated) {
    index = std::clamp(index, 0, std::max(0, int(m_items.size()) - 1));
    if (animated) {
        m_snap->stop();
        // Starting from the present offset lets a new target take over in mid-turn without a jump.
        m_snap->setStartValue(m_offset);
        m_snap->setEndValue(qreal(index));
        m_snap->start();
    } else {
        m_offset = index;
        update();
    }
    // The signal goes out as the turn starts, and comes last because a listener may call setItems
    // on this column, which stops the animation and resets index and offset.
    if (index != m_index) {
        m_index = index;
        Q_EMIT currentIndexChanged(index);
    }
}

void WheelColumn::setOffset(qreal offset) {
    m_offset = std::clamp(offset, 0.0, qreal(std::max(0, int(m_items.size()) - 1)));
    update();
}

void WheelColumn::snap() {
    setCurrentIndex(int(std::lround(m_offset)), true);
}

void WheelColumn::paintEvent(QPaintEvent*) {
    const DiaryTheme& theme = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal centre = height() / 2.0;
    QRectF band(2, centre - rowHeight / 2.0, width() - 4, rowHeight);
    QColor bandColor = theme.scheme.primary;
    bandColor.setAlphaF(0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(bandColor);
    p.drawRoundedRect(band, 10, 10);

    QFont font = theme.text.titleMedium.font();
    p.setFont(font);
    // One spare row at each end covers rows partly in view. With height 216 and offset 5, centre /
    // rowHeight is 3, so rows 1 to 9 are drawn if they exist.
    const int first = std::max(0, int(std::floor(m_offset - centre / rowHeight)) - 1);
    const int last =
        std::min(int(m_items.size()) - 1, int(std::ceil(m_offset + centre / rowHeight)) + 1);
    for (int i = first; i <= last; ++i) {
        const qreal y = centre + (i - m_offset) * rowHeight;
        const qreal distance = std::abs(y - centre) / centre;  // 0 at the band, 1 at the edge
        QColor color = theme.scheme.onSurface;
        // A row next to the band, at distance 36 / 108, gets alpha 0.72; the lower bound keeps
        // rows past the edge from going negative.
        color.setAlphaF(std::clamp(1.0 - distance * 0.85, 0.12, 1.0));
        p.setPen(color);
        p.drawText(QRectF(0, y - rowHeight / 2.0, width(), rowHeight), Qt::AlignCenter, m_items[i]);
    }
    if (hasFocus()) paintFocusRing(p, band, 10);
}

void WheelColumn::mousePressEvent(QMouseEvent* event) {
    m_snap->stop();
    m_dragging = true;
    m_pressY = event->position().y();
    m_pressOffset = m_offset;
}

void WheelColumn::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    setOffset(m_pressOffset - (event->position().y() - m_pressY) / rowHeight);
}

void WheelColumn::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    m_dragging = false;
    if (std::abs(event->position().y() - m_pressY) < 4) {
        // A click on a row turns the wheel to it.
        const qreal rows = (event->position().y() - height() / 2.0) / rowHeight;
        // At height 216 a click at y 150 lies 1.17 rows below the centre, so offset 5 turns to row
        // 6. Clicks past the ends are clamped in setCurrentIndex.
        setCurrentIndex(int(std::lround(m_offset + rows)), true);
        return;
    }
    snap();
}

void WheelColumn::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    // Counts from m_index, which is already at the target while the wheel still turns, so quick
    // notches add up. A delta of 240 takes index 5 to 3.
    if (steps != 0) setCurrentIndex(m_index - steps, true);
    event->accept();
}

void WheelColumn::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        setCurrentIndex(m_index - 1, true);
    } else if (event->key() == Qt::Key_Down) {
        setCurrentIndex(m_index + 1, true);
    } else {
        QWidget::keyPressEvent(event);
    }
}

// The minimum must not be later than the maximum, as std::clamp requires.
WheelDatePicker::WheelDatePicker(QDate initial, QDate minimum, QDate maximum, bool chinese,
                                 QWidget* parent)
    : QWidget(parent),
      m_date(std::clamp(initial, minimum, maximum)),
      m_min(minimum),
      m_max(maximum),
      m_chinese(chinese),
      m_year(new WheelColumn(this)),
      m_month(new WheelColumn(this)),
      m_day(new WheelColumn(this)) {
    m_year->setObjectName(QStringLiteral("wheel-year"));
    m_month->setObjectName(QStringLiteral("wheel-month"));
    m_day->setObjectName(QStringLiteral("wheel-day"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(4);
    // Chinese reads year, month, day; English month, day, year.
    if (chinese) {
        layout->addWidget(m_year, 3);
        layout->addWidget(m_month, 2);
        layout->addWidget(m_day, 2);
    } else {
        layout->addWidget(m_month, 3);
        layout->addWidget(m_day, 2);
        layout->addWidget(m_year, 3);
    }
    rebuildColumns();
    for (auto* column : {m_year, m_month, m_day}) {
        connect(column, &WheelColumn::currentIndexChanged, this, [this] { columnChanged(); });
    }
}

void WheelDatePicker::setDate(QDate date) {
    date = std::clamp(date, m_min, m_max);
    if (date == m_date) return;
    m_date = date;
    rebuildColumns();
    Q_EMIT dateChanged(m_date);
}

// m_date must already lie within m_min and m_max, or the indexes could miss their lists. With
// m_min 2020-03-10 and date 2020-05-04, months start at 3 and May is index 2.
void WheelDatePicker::rebuildColumns() {
    m_updating = true;
    QStringList years;
    for (int y = m_min.year(); y <= m_max.year(); ++y) {
        years << (m_chinese ? QStringLiteral("%1年").arg(y) : QString::number(y));
    }
    m_year->setItems(years, m_date.year() - m_min.year());

    const int firstMonth = m_date.year() == m_min.year() ? m_min.month() : 1;
    const int lastMonth = m_date.year() == m_max.year() ? m_max.month() : 12;
    QStringList months;
    const QLocale locale(m_chinese ? QLocale::Chinese : QLocale::English);
    for (int m = firstMonth; m <= lastMonth; ++m) {
        months << (m_chinese ? QStringLiteral("%1月").arg(m)
                             : locale.monthName(m, QLocale::ShortFormat));
    }
    m_month->setItems(months, m_date.month() - firstMonth);

    const bool minMonth = m_date.year() == m_min.year() && m_date.month() == m_min.month();
    const bool maxMonth = m_date.year() == m_max.year() && m_date.month() == m_max.month();
    const int firstDay = minMonth ? m_min.day() : 1;
    const int lastDay = maxMonth ? m_max.day() : m_date.daysInMonth();
    QStringList days;
    for (int d = firstDay; d <= lastDay; ++d) {
        days << (m_chinese ? QStringLiteral("%1日").arg(d) : QString::number(d));
    }
    m_day->setItems(days, m_date.day() - firstDay);
    m_updating = false;
}

void WheelDatePicker::columnChanged() {
    if (m_updating) return;
    const int year = m_min.year() + m_year->currentIndex();
    const int firstMonth = year == m_min.year() ? m_min.month() : 1;
    // Month and day indexes are relative to the ranges shown before the change.
    const int shownFirstMonth = m_date.year() == m_min.year() ? m_min.month() : 1;
    // Say m_min is 2020-03-10 and 2020-05-04 is shown: May has index 2, and turning the year to
    // 2021 must still give 3 + 2 = 5, not 1 + 2.
    int month = shownFirstMonth + m_month->currentIndex();
    const bool shownMinMonth = m_date.year() == m_min.year() && m_date.month() == m_min.month();
    int day = (shownMinMonth ? m_min.day() : 1) + m_day->currentIndex();
    month = std::max(month, firstMonth);
    month = std::clamp(month, 1, 12);
    // Turning from 31 January 2021 to February gives day 28 instead of an invalid date.
    day = std::clamp(day, 1, QDate(year, month, 1).daysInMonth());
    const QDate next = std::clamp(QDate(year, month, day), m_min, m_max);
    if (next == m_date) return;
    m_date = next;
    rebuildColumns();
    Q_EMIT dateChanged(m_date);
}

}  // namespace velmora
