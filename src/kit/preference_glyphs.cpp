/*
 * Draws one glyph, picked by a switch, at fixed coordinates laid out on a square of about 24 units
 * with its centre at (12, 12). The caller has to position and scale the painter beforehand.
 * Outlines are stroked with the pen the painter arrives with, while dots and solid shapes are
 * filled with the given colour, so pen and colour have to match for a glyph in one tone. A glyph
 * without a case here draws nothing.
 */
#include "kit/preference_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {
namespace {

// Eight corners, 45 degrees apart, alternate between the outer and the inner radius. The first
// angle is -90 degrees, which is the top because y grows downwards. For centre (10, 13) and radii
// 8 and 2.2 the path starts at (10, 5), then goes to about (11.56, 11.44) and (18, 13).
QPainterPath star(QPointF centre, qreal outer, qreal inner) {
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4 - M_PI / 2;
        const qreal r = i % 2 == 0 ? outer : inner;
        const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

void paintPreferenceGlyph(QPainter& painter, AppGlyph glyph, const QColor& color) {
    // A copy, because fill() changes the painter's pen and has to put this one back.
    const QPen pen = painter.pen();
    // Without a pen the shape keeps its exact size. The brush is left empty afterwards, so
    // outlines drawn next stay hollow.
    auto fill = [&](const QPainterPath& path) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    };
    auto dot = [&](QPointF c, qreal r) {
        QPainterPath d;
        d.addEllipse(c, r, r);
        fill(d);
    };
    switch (glyph) {
        case AppGlyph::palette: {
            QPainterPath blob;
            blob.moveTo(12, 3);
            blob.cubicTo(17.5, 3, 21, 6.8, 21, 11);
            blob.cubicTo(21, 14.5, 18.5, 15.5, 16.5, 15.5);
            blob.lineTo(14.8, 15.5);
            blob.cubicTo(13.5, 15.5, 12.8, 16.8, 13.6, 17.9);
            blob.cubicTo(14.6, 19.4, 13.6, 21, 12, 21);
            blob.cubicTo(7, 21, 3, 17, 3, 12);
            blob.cubicTo(3, 7, 7, 3, 12, 3);
            painter.drawPath(blob);
            dot({7.6, 11.2}, 1.4);
            dot({10, 7.3}, 1.4);
            dot({14.6, 7.3}, 1.4);
            dot({17.2, 10.8}, 1.4);
            break;
        }
        // The two lines lie 3 units above and below the centre, where a circle of radius 9 is
        // about 8.5 wide to either side. They therefore run from 3.5 to 20.5 and end on the rim.
        case AppGlyph::globe:
            painter.drawEllipse(QPointF(12, 12), 9, 9);
            painter.drawEllipse(QPointF(12, 12), 4, 9);
            painter.drawLine(QPointF(3.5, 9), QPointF(20.5, 9));
            painter.drawLine(QPointF(3.5, 15), QPointF(20.5, 15));
            break;
        case AppGlyph::list:
            for (qreal y : {6.5, 12.0, 17.5}) {
                dot({4.8, y}, 1.3);
                painter.drawLine(QPointF(9, y), QPointF(20, y));
            }
            break;
        case AppGlyph::lock: {
            painter.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2.2, 2.2);
            QPainterPath shackle;
            shackle.moveTo(8, 10.5);
            shackle.lineTo(8, 7.5);
            // Qt counts angles anticlockwise from three o'clock, so 180 is the left end (8, 7.5),
            // where the path already stands. The negative sweep goes over the top to (16, 7.5),
            // right above the next point.
            shackle.arcTo(QRectF(8, 3.5, 8, 8), 180, -180);
            shackle.lineTo(16, 10.5);
            painter.drawPath(shackle);
            dot({12, 15.5}, 1.4);
            break;
        }
        case AppGlyph::badge:
            painter.drawRoundedRect(QRectF(3, 6, 18, 14), 2.5, 2.5);
            painter.drawLine(QPointF(9.5, 3.5), QPointF(14.5, 3.5));
            painter.drawEllipse(QPointF(8.5, 12), 2.2, 2.2);
            painter.drawLine(QPointF(5.5, 17), QPointF(11.5, 17));
            painter.drawLine(QPointF(14, 11), QPointF(18, 11));
            painter.drawLine(QPointF(14, 14.5), QPointF(18, 14.5));
            break;
        case AppGlyph::smiley: {
            painter.drawEllipse(QPointF(12, 12), 9, 9);
            dot({9, 10}, 1.2);
            dot({15, 10}, 1.2);
            QPainterPath smile;
            smile.moveTo(8.2, 14);
            // A quadratic curve reaches halfway to its control point: the mouth is lowest at y =
            // 16, not 18.
            smile.quadTo(12, 18, 15.8, 14);
            painter.drawPath(smile);
            break;
        }
        case AppGlyph::importExport:
            // The second arrow is the first turned by half a turn about (12, 12), so (8, 4)
            // becomes (16, 20).
            painter.drawLine(QPointF(8, 4), QPointF(8, 17));
            painter.drawLine(QPointF(4.5, 7.5), QPointF(8, 4));
            painter.drawLine(QPointF(11.5, 7.5), QPointF(8, 4));
            painter.drawLine(QPointF(16, 20), QPointF(16, 7));
            painter.drawLine(QPointF(12.5, 16.5), QPointF(16, 20));
            painter.drawLine(QPointF(19.5, 16.5), QPointF(16, 20));
            break;
        case AppGlyph::chevronDown:
            painter.drawLine(QPointF(6, 9), QPointF(12, 15));
            painter.drawLine(QPointF(12, 15), QPointF(18, 9));
            break;
        case AppGlyph::chevronUp:
            painter.drawLine(QPointF(6, 15), QPointF(12, 9));
            painter.drawLine(QPointF(12, 9), QPointF(18, 15));
            break;
        case AppGlyph::restart: {
            QPainterPath arc;
            // arcMoveTo() sets the start on the circle; without it arcTo() would draw a line from
            // the origin. The sweep of 290 degrees leaves a gap of 70 at the top, between 40 and
            // 110 degrees.
            arc.arcMoveTo(QRectF(4, 4, 16, 16), 110);
            arc.arcTo(QRectF(4, 4, 16, 16), 110, 290);
            painter.drawPath(arc);
            // Despite its name this is the start of the arc, about (9.26, 4.48), where both
            // strokes of the arrowhead meet.
            const QPointF end = arc.pointAtPercent(0);
            painter.drawLine(end, end + QPointF(4.2, -1.2));
            painter.drawLine(end, end + QPointF(1.4, 4));
            break;
        }
        case AppGlyph::openInNew: {
            QPainterPath box;
            // The outline stays open between (11, 5) and (19, 13), so the arrow can leave through
            // that corner. The curves take the square corners as control points to round them.
            box.moveTo(11, 5);
            box.lineTo(6, 5);
            box.quadTo(4, 5, 4, 7);
            box.lineTo(4, 18);
            box.quadTo(4, 20, 6, 20);
            box.lineTo(17, 20);
            box.quadTo(19, 20, 19, 18);
            box.lineTo(19, 13);
            painter.drawPath(box);
            painter.drawLine(QPointF(11, 13), QPointF(20, 4));
            painter.drawLine(QPointF(14, 4), QPointF(20, 4));
            painter.drawLine(QPointF(20, 4), QPointF(20, 10));
            break;
        }
        case AppGlyph::pencil: {
            QPainterPath pencil;
            pencil.moveTo(15.5, 4.5);
            pencil.lineTo(19.5, 8.5);
            pencil.lineTo(8.5, 19.5);
            pencil.lineTo(4, 20);
            pencil.lineTo(4.5, 15.5);
            pencil.closeSubpath();
            painter.drawPath(pencil);
            // Both ends lie on the long edges of the pencil: x + y is 20 along one and 28 along
            // the other. Moving the outline means moving this line too.
            painter.drawLine(QPointF(13, 7), QPointF(17, 11));
            break;
        }
        case AppGlyph::sun:
            painter.drawEllipse(QPointF(12, 12), 4.2, 4.2);
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                // The rays run from radius 7 to 9.5, which leaves 2.8 units free around the disc
                // of 4.2. The first goes from (19, 12) to (21.5, 12).
                painter.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                                 QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
            }
            break;
        case AppGlyph::heartOutline: {
            QPainterPath heart;
            // The path starts at the lower tip and its right half mirrors the left about x = 12
            // (3.5 and 20.5, 9.8 and 14.2), so a change on one side needs its counterpart.
            heart.moveTo(12, 20);
            heart.cubicTo(4, 14.5, 2.5, 10.5, 3.5, 7.5);
            heart.cubicTo(4.8, 3.8, 9.8, 3.2, 12, 7.2);
            heart.cubicTo(14.2, 3.2, 19.2, 3.8, 20.5, 7.5);
            heart.cubicTo(21.5, 10.5, 20, 14.5, 12, 20);
            painter.drawPath(heart);
            break;
        }
        case AppGlyph::sparkles:
            fill(star({10, 13}, 8, 2.2));
            fill(star({18.5, 5.5}, 4, 1.2));
            break;
        case AppGlyph::toy:
            painter.drawEllipse(QPointF(12, 13.5), 7, 6.5);
            painter.drawEllipse(QPointF(6, 6.5), 2.6, 2.6);
            painter.drawEllipse(QPointF(18, 6.5), 2.6, 2.6);
            dot({9.5, 12.5}, 1.1);
            dot({14.5, 12.5}, 1.1);
            dot({12, 16}, 1.4);
            break;
        case AppGlyph::basketball: {
            painter.drawEllipse(QPointF(12, 12), 9, 9);
            painter.drawLine(QPointF(3, 12), QPointF(21, 12));
            painter.drawLine(QPointF(12, 3), QPointF(12, 21));
            QPainterPath left, right;
            // The side curves start and end close to the rim, about 9.07 from the centre, and bend
            // inwards to x = 8 and x = 16 at mid-height.
            left.moveTo(6, 5.2);
            left.quadTo(10, 12, 6, 18.8);
            right.moveTo(18, 5.2);
            right.quadTo(14, 12, 18, 18.8);
            painter.drawPath(left);
            painter.drawPath(right);
            break;
        }
        case AppGlyph::moon: {
            QPainterPath disc;
            disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
            QPainterPath bite;
            bite.addEllipse(QPointF(16.5, 8.5), 7, 7);
            // Cutting the second disc, shifted up and to the right, out of the first leaves a
            // crescent; it is filled, so it takes the colour and not the pen.
            fill(disc.subtracted(bite));
            break;
        }
        case AppGlyph::memoryChip:
            painter.drawRoundedRect(QRectF(6, 6, 12, 12), 1.8, 1.8);
            painter.drawRect(QRectF(9.5, 9.5, 5, 5));
            // The same value serves as x for the pins above and below and as y for those at the
            // sides, which gives twelve pins in three turns.
            for (qreal v : {9.0, 12.0, 15.0}) {
                painter.drawLine(QPointF(v, 3), QPointF(v, 6));
                painter.drawLine(QPointF(v, 18), QPointF(v, 21));
                painter.drawLine(QPointF(3, v), QPointF(6, v));
                painter.drawLine(QPointF(18, v), QPointF(21, v));
            }
            break;
        case AppGlyph::rocket: {
            QPainterPath body;
            body.moveTo(12, 2.5);
            body.cubicTo(16, 6, 16.5, 11, 15.5, 16);
            body.lineTo(8.5, 16);
            body.cubicTo(7.5, 11, 8, 6, 12, 2.5);
            body.closeSubpath();
            painter.drawPath(body);
            painter.drawEllipse(QPointF(12, 9.5), 1.8, 1.8);
            painter.drawLine(QPointF(8.5, 12), QPointF(5.5, 16.5));
            painter.drawLine(QPointF(5.5, 16.5), QPointF(8.5, 16));
            painter.drawLine(QPointF(15.5, 12), QPointF(18.5, 16.5));
            painter.drawLine(QPointF(18.5, 16.5), QPointF(15.5, 16));
            painter.drawLine(QPointF(12, 18), QPointF(12, 21.5));
            break;
        }
        case AppGlyph::imageSearch: {
            // The frame stays open at the lower right, from (19, 10) to (13, 19), to make room for
            // the lens. The handle starts 2.2 units right of and below the lens centre, about 3.1
            // away and so just outside its radius of 3.
            QPainterPath frame;
            frame.moveTo(13, 19);
            frame.lineTo(5, 19);
            frame.quadTo(3, 19, 3, 17);
            frame.lineTo(3, 6);
            frame.quadTo(3, 4, 5, 4);
            frame.lineTo(17, 4);
            frame.quadTo(19, 4, 19, 6);
            frame.lineTo(19, 10);
            painter.drawPath(frame);
            painter.drawLine(QPointF(5.5, 16), QPointF(9, 11.5));
            painter.drawLine(QPointF(9, 11.5), QPointF(11.5, 14));
            dot({14, 8}, 1.4);
            painter.drawEllipse(QPointF(17, 15.5), 3, 3);
            painter.drawLine(QPointF(19.2, 17.7), QPointF(21.5, 20));
            break;
        }
        default:
            break;
    }
}

}  // namespace velmora
