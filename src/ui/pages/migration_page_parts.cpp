/*
 * Builds and paints the migration page's titled card and its progress view. Both read fonts and
 * colours from ThemeHub, first in the constructor and again on each themeChanged, and draw their
 * background or bar by hand in paintEvent(). The progress view is driven through setProgress(),
 * which clamps and stores the two counts that the label and the bar are both derived from. A total
 * of 0 switches it from a filled bar to a timer-driven sweep, and that timer also depends on
 * whether the widget is visible.
 */
#include "ui/pages/migration_page_parts.h"

#include "kit/context_tooltip.h"
#include "kit/theme_hub.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int kBarHeight = 8;
constexpr int kBarTop = 30;
// With one step per 30 ms timer tick, a full sweep takes 60 * 30 = 1800 ms.
constexpr int kSweepSteps = 60;

void colorLabel(QLabel* label, const QColor& color) {
    // HexArgb keeps the alpha channel, which the default name() format drops, so a translucent
    // theme colour stays translucent.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
}

}  // namespace

MigrationCard::MigrationCard(QWidget* parent) : QWidget(parent) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 22, 24, 24);
    m_column->setSpacing(14);
    auto* headingRow = new QHBoxLayout;
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(6);
    m_heading = new QLabel(this);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setWordWrap(true);
    m_help = new ContextTooltip(QString(), this);
    headingRow->addWidget(m_heading, 0, Qt::AlignVCenter);
    headingRow->addWidget(m_help, 0, Qt::AlignVCenter);
    headingRow->addStretch(1);
    m_column->addLayout(headingRow);
    // themeChanged reports only later changes, so the theme in force now has to be applied by
    // hand.
    restyle();
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, &MigrationCard::restyle);
}

void MigrationCard::restyle() {
    const DiaryTheme& t = ThemeHub::current();
    m_heading->setFont(t.text.titleMedium.withWeight(700).font());
    colorLabel(m_heading, t.scheme.onSurface);
    update();
}

void MigrationCard::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.card.border, t.card.borderWidth));
    p.setBrush(t.card.color);
    // Caps the rounding: a theme radius of 40 is drawn as 26, while 12 stays 12. The 1 px inset
    // below keeps the border stroke from being cut at the widget's edge.
    const qreal radius = qMin<qreal>(t.card.radius, 26);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
}

MigrationProgressView::MigrationProgressView(QWidget* parent) : QWidget(parent) {
    m_phase = new QLabel(this);
    m_count = new QLabel(this);
    m_phase->setObjectName(QStringLiteral("migration-progress-phase"));
    m_count->setObjectName(QStringLiteral("migration-progress-count"));
    for (QLabel* label : {m_phase, m_count}) label->setTextFormat(Qt::PlainText);
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_phase, 1);
    row->addWidget(m_count, 0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    // The bar is painted, not a child widget, so the layout has to be told to leave room for it:
    // 30 - 22 + 8 = 16 px below the labels, of which the bar takes the bottom 8.
    column->addSpacing(kBarTop - 22 + kBarHeight);
    column->addStretch(1);
    m_sweep = new QTimer(this);
    m_sweep->setInterval(30);
    connect(m_sweep, &QTimer::timeout, this, [this] {
        m_sweepStep = (m_sweepStep + 1) % kSweepSteps;
        update();
    });
    restyle();
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, &MigrationProgressView::restyle);
}

void MigrationProgressView::restyle() {
    const DiaryTheme& t = ThemeHub::current();
    m_phase->setFont(t.text.bodyMedium.font());
    m_count->setFont(t.text.bodyMedium.withWeight(600).font());
    colorLabel(m_phase, t.mutedText());
    colorLabel(m_count, t.scheme.onSurface);
    update();
}

void MigrationProgressView::setProgress(const QString& phase, int done, int total) {
    // The total is clamped first because it is the upper bound for done: 7 of 5 becomes 5 of 5,
    // and a negative total becomes 0, which forces done to 0 too. countText() and refreshSweep()
    // read these members, so both must follow.
    m_total = qMax(0, total);
    m_done = qBound(0, done, m_total);
    m_phase->setText(phase);
    m_count->setText(countText());
    refreshSweep();
    update();
}

QString MigrationProgressView::phaseText() const {
    return m_phase->text();
}

QString MigrationProgressView::countText() const {
    if (m_total <= 0) return {};
    return QStringLiteral("%1 / %2").arg(m_done).arg(m_total);
}

QSize MigrationProgressView::sizeHint() const {
    return {320, kBarTop + kBarHeight};
}

void MigrationProgressView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Progress set while the view was hidden could not start the timer, so the choice is made
    // again now.
    refreshSweep();
}

void MigrationProgressView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_sweep->stop();
}

void MigrationProgressView::refreshSweep() {
    // The timer runs only while a step without a count is on screen.
    if (m_total <= 0 && isVisible()) {
        if (!m_sweep->isActive()) m_sweep->start();
    } else {
        m_sweep->stop();
    }
}

void MigrationProgressView::paintEvent(QPaintEvent*) {
    const DiaryTheme& t = ThemeHub::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, height() - kBarHeight, width(), kBarHeight);
    const qreal r = kBarHeight / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(t.progressTrack);
    p.drawRoundedRect(track, r, r);
    p.setBrush(t.progress);
    p.setClipRect(track);
    if (m_total > 0) {
        // Multiplying as qreal avoids integer division: 1 of 4 on a 320 px track gives 80 px. A
        // tiny share is widened to 8 px, the least that still holds both round ends, and 0 done
        // leaves the bare track.
        const qreal w = track.width() * qreal(m_done) / m_total;
        if (w > 0)
            p.drawRoundedRect(QRectF(track.left(), track.top(), qMax(w, 2 * r), kBarHeight), r, r);
    } else {
        // A third of the track sliding across and out again.
        const qreal segment = track.width() / 3;
        // On a 300 px track the segment is 100 px wide: step 0 puts it at -100, just out of sight,
        // step 30 at 100, and step 59 at about 293, almost gone on the right.
        const qreal x = -segment + (track.width() + segment) * m_sweepStep / kSweepSteps;
        p.drawRoundedRect(QRectF(x, track.top(), segment, kBarHeight), r, r);
    }
}

}  // namespace velmora
