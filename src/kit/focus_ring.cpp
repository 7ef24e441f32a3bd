/*
 * Gives custom-painted buttons a focus outline and Enter key handling, as two independent helpers.
 */
#include "kit/focus_ring.h"

#include "kit/theme_hub.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPainter>

namespace velmora {

void paintFocusRing(QPainter& painter, const QRectF& box, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ThemeHub::current().scheme.primary, 2));
    // A 2-pixel pen reaches 1 pixel either side of its path, so the inset keeps the ring inside
    // the box.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

bool pressOnEnter(QAbstractButton* button, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // Keypad Enter carries KeypadModifier, so only other modifiers are refused.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    if (!button->isEnabled()) return false;
    button->click();
    event->accept();
    return true;
}

}  // namespace velmora
