/*
 * Steps an indicator through twelve positions on an 80 ms timer and repaints after each step. The
 * timer runs from the show event to the hide event, so a hidden spinner does no work.
 */
#include "kit/activity_spinner.h"

#include "kit/action_button.h"
#include "kit/theme_hub.h"

#include <QPainter>
#include <QTimer>

namespace velmora {

ActivitySpinner::ActivitySpinner(int size, QWidget* parent, std::optional<QColor> color)
    : QWidget(parent), m_timer(new QTimer(this)), m_color(std::move(color)) {
    setFixedSize(size, size);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Wraps from 11 back to 0, so a full cycle takes 12 × 80 = 960 ms.
        m_step = (m_step + 1) % 12;
        update();
    });
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintActivityIndicator(p, QRectF(rect()), m_color.value_or(ThemeHub::current().scheme.primary),
                           m_step);
}

void ActivitySpinner::showEvent(QShowEvent*) { m_timer->start(); }

void ActivitySpinner::hideEvent(QHideEvent*) { m_timer->stop(); }

}  // namespace velmora
