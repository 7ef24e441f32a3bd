#pragma once

#include <QImage>

class QPainter;

namespace velmora {

// Approximates a Gaussian blur of the given sigma with three box passes on a
// reduced copy (the result is the input's size, format ARGB32_Premultiplied).
QImage gaussianBlur(const QImage& source, qreal sigma);

// The same blur left at the reduced size (1/factor of the source in each
// direction); draw it scaled up. Much cheaper for large sigma.
QImage gaussianBlurReduced(const QImage& source, qreal sigma, int* factor);

// A rounded rectangle of the given size in colour, blurred by `blur` (about two
// sigmas), with 1.5 x blur of transparent margin on every side; cached.
QImage softShadow(const QSize& size, qreal radius, const QColor& color, qreal blur);

// Paints softShadow(box.size(), ...) around box. A large box's shadow is drawn
// from a small one stretched at its middle, which is the same picture: far
// enough from the corners every row and column of it is alike.
void paintSoftShadow(QPainter& painter, const QRect& box, qreal radius, const QColor& color,
                     qreal blur);

}  // namespace velmora
