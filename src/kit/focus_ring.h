#pragma once

#include <QRectF>

class QAbstractButton;
class QKeyEvent;
class QPainter;

namespace velmora {

// The ring a focused control draws around itself: two pixels in the theme's
// primary colour, so it shows on every theme's surfaces.
void paintFocusRing(QPainter& painter, const QRectF& box, qreal radius);

// Enter and Return press a focused button, as Space does; true when handled.
bool pressOnEnter(QAbstractButton* button, QKeyEvent* event);

}  // namespace velmora
