#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace velmora {

// Paints a filled, outlined rounded box inset by `inset` pixels in `rect`, as
// drawRoundedRect with antialiasing would. The corners and edges come from a
// small picture made once per look and stretched, so boxes that are painted on
// every scroll step (the list's cards, their pills) do not stroke a path each
// time. An invalid border colour or a width of 0 leaves the outline out.
void paintRoundedBox(QPainter& painter, const QRect& rect, qreal inset, qreal radius,
                     const QColor& fill, const QColor& border, qreal borderWidth);

}  // namespace velmora
