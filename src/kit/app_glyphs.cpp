/*
 * Draws small one-colour symbols with QPainter on a grid of 24 by 24 units. paintGlyph fits that
 * grid to the box it is given, sets a round pen and then picks the symbol in one switch, where
 * shapes are either stroked with that pen or filled through a local helper that puts the pen back.
 * Values without a case of their own go on to paintPreferenceGlyph with the painter already set
 * up. glyphIcon runs the same drawing into a pixmap of double resolution, so icons and directly
 * painted glyphs match.
 */
#include "kit/app_glyphs.h"

#include "kit/preference_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace velmora {
namespace {

// Two open strokes, the roof and then the walls with the door. The walls start at y 9.5, just
// under the roof line, which is at about 8.9 where x is 5.5; the pen's width closes that small
// gap.
QPainterPath housePath() {
    QPainterPath p;
    p.moveTo(3, 11);
    p.lineTo(12, 3.5);
    p.lineTo(21, 11);
    p.moveTo(5.5, 9.5);
    p.lineTo(5.5, 20);
    p.lineTo(10, 20);
    p.lineTo(10, 14.5);
    p.lineTo(14, 14.5);
    p.lineTo(14, 20);
    p.lineTo(18.5, 20);
    p.lineTo(18.5, 9.5);
    return p;
}

// One closed outline that runs up and around the door (x 9.8 to 14.2, up to y 14.5), so the
// doorway stays open when filled without cutting a second path out.
QPainterPath houseFilledPath() {
    QPainterPath p;
    p.moveTo(12, 3);
    p.lineTo(21.5, 11);
    p.lineTo(19, 11);
    p.lineTo(19, 20.5);
    p.lineTo(14.2, 20.5);
    p.lineTo(14.2, 14.5);
    p.lineTo(9.8, 14.5);
    p.lineTo(9.8, 20.5);
    p.lineTo(5, 20.5);
    p.lineTo(5, 11);
    p.lineTo(2.5, 11);
    p.closeSubpath();
    return p;
}

// Shared by the outlined and the filled bin, so a change here alters both. The top edge at y 7 is
// where their lids sit.
QPainterPath binBody() {
    QPainterPath p;
    p.moveTo(6, 7);
    p.lineTo(7, 20.5);
    p.lineTo(17, 20.5);
    p.lineTo(18, 7);
    p.closeSubpath();
    return p;
}

// Walks around the centre in 16 steps of 22.5 degrees, with radius 9.5 on even steps (tooth tips)
// and 7.2 on odd ones (the valleys between). The filled form has the hub cut out; the outlined
// form leaves the hub to the caller, which strokes a circle of the same radius 3.2.
QPainterPath gearPath(bool filled) {
    QPainterPath outer;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = i * M_PI / teeth;
        const double r = (i % 2 == 0) ? 9.5 : 7.2;
        // Two points per step, 0.16 radians to either side, give tips and valleys a flat edge
        // instead of a spike. A tip is about 2 × 9.5 × sin(0.16) = 3 units wide.
        for (double d : {-0.16, 0.16}) {
            const QPointF pt(12 + r * std::cos(a + d), 12 + r * std::sin(a + d));
            // The first point has to open the subpath; a lineTo on an empty path would start from
            // the origin and add a stray corner at (0, 0).
            if (outer.elementCount() == 0) outer.moveTo(pt);
            else outer.lineTo(pt);
        }
    }
    outer.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 3.2, 3.2);
    return filled ? outer.subtracted(hole) : outer;
}

// A play triangle filling the square of side 24 at the origin, or the given box.
QPainterPath playTriangle(const QRectF& r = QRectF(0, 0, 24, 24)) {
    // The corners are fractions of the box, so the shape follows any size. In the default box they
    // fall at (7.2, 4.8), (19.68, 12) and (7.2, 19.2).
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.20);
    path.lineTo(r.left() + r.width() * 0.82, r.center().y());
    path.lineTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.80);
    path.closeSubpath();
    return path;
}

// The media and badge symbols are drawn a little bolder: they sit on pictures
// and coloured badges.
qreal strokeWidthOf(AppGlyph glyph) {
    // Widths are in grid units and grow with the glyph: 1.8 becomes 3.6 pixels when a glyph is
    // painted 48 pixels wide. Glyphs that are only filled take the default too, but never use it.
    switch (glyph) {
        case AppGlyph::brokenImage:
        case AppGlyph::videocamOff:
        case AppGlyph::mic:
        case AppGlyph::volume:
        case AppGlyph::volumeOff:
        case AppGlyph::fullscreen:
        case AppGlyph::fullscreenExit:
        case AppGlyph::noteWithPen:
        case AppGlyph::compass:
        case AppGlyph::photo:
        case AppGlyph::camera:
        case AppGlyph::videocam:
            return 2.0;
        default:
            return 1.8;
    }
}

}  // namespace

void paintGlyph(QPainter& painter, AppGlyph glyph, const QRectF& box, const QColor& color) {
    // Returns before save(), so the painter is left untouched and save and restore stay paired.
    if (glyph == AppGlyph::none) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side keeps the symbol square. A box of 40 by 24 gives side 24, and the
    // translation below then starts the grid 8 units in from the left edge.
    const qreal side = qMin(box.width(), box.height());
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    // From here on coordinates are grid units from 0 to 24. The pen is scaled as well, so line
    // weight keeps its proportion to the shape.
    painter.scale(side / 24.0, side / 24.0);
    QPen pen(color, strokeWidthOf(glyph), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Fills without an outline, then puts back the pen and the empty brush. Cases that mix both
    // styles, such as the speaker with its sound arcs, rely on this: without it the strokes after
    // a fill would not show.
    auto fill = [&](const QPainterPath& path) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(path);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    };
    switch (glyph) {
    case AppGlyph::none: break;
    case AppGlyph::house: painter.drawPath(housePath()); break;
    case AppGlyph::houseFilled: fill(houseFilledPath()); break;
    case AppGlyph::pen: {
        // A sheet with a pen across it.
        QPainterPath sheet;
        // The outline stays open between (13, 4) and (20, 11) to leave room for the pen. Each
        // quadTo has its control point on the corner itself, which rounds that corner over 2
        // units.
        sheet.moveTo(13, 4);
        sheet.lineTo(6, 4);
        sheet.quadTo(4, 4, 4, 6);
        sheet.lineTo(4, 18);
        sheet.quadTo(4, 20, 6, 20);
        sheet.lineTo(18, 20);
        sheet.quadTo(20, 20, 20, 18);
        sheet.lineTo(20, 11);
        painter.drawPath(sheet);
        QPainterPath nib;
        nib.moveTo(18.5, 3.5);
        nib.lineTo(20.5, 5.5);
        nib.lineTo(12, 14);
        nib.lineTo(9, 15);
        nib.lineTo(10, 12);
        nib.closeSubpath();
        painter.drawPath(nib);
        break;
    }
    case AppGlyph::bin:
        painter.drawPath(binBody());
        // The lid line covers the body's top edge and reaches 2 units past it on both sides. The
        // three short lines after it form the handle.
        painter.drawLine(QPointF(4, 7), QPointF(20, 7));
        painter.drawLine(QPointF(9.5, 7), QPointF(10, 4));
        painter.drawLine(QPointF(10, 4), QPointF(14, 4));
        painter.drawLine(QPointF(14, 4), QPointF(14.5, 7));
        painter.drawLine(QPointF(10.2, 10.5), QPointF(10.5, 17));
        painter.drawLine(QPointF(13.8, 10.5), QPointF(13.5, 17));
        break;
    case AppGlyph::binFilled: {
        QPainterPath body = binBody();
        // The slots are cut out of the body rather than painted over it, so whatever lies behind
        // the glyph shows through and no background colour is needed.
        QPainterPath gaps;
        gaps.addRect(QRectF(9.6, 10, 1.3, 7.5));
        gaps.addRect(QRectF(13.1, 10, 1.3, 7.5));
        fill(body.subtracted(gaps));
        QPainterPath lid;
        lid.addRoundedRect(QRectF(3.5, 5, 17, 2.4), 1, 1);
        lid.addRoundedRect(QRectF(9, 2.8, 6, 2.6), 1, 1);
        fill(lid);
        break;
    }
    case AppGlyph::gear: {
        painter.drawPath(gearPath(false));
        painter.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        break;
    }
    case AppGlyph::gearFilled: fill(gearPath(true)); break;
    case AppGlyph::eye:
    case AppGlyph::eyeOff: {
        QPainterPath eye;
        eye.moveTo(2.5, 12);
        // A quadratic curve reaches only halfway to its control point: with the ends at y 12 and
        // the control at 2.5, the upper lid peaks at 7.25. The lower lid mirrors it at 16.75, so
        // the iris, from 8.8 to 15.2, fits between them.
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        painter.drawPath(eye);
        painter.drawEllipse(QPointF(12, 12), 3.2, 3.2);
        if (glyph == AppGlyph::eyeOff) painter.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case AppGlyph::infoOutline:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        // The dot is built in a lambda called on the spot because this case has no braces of its
        // own, and C++ does not let later case labels jump over the initialisation of a local
        // path.
        fill([] { QPainterPath d; d.addEllipse(QPointF(12, 7.8), 1.15, 1.15); return d; }());
        break;
    case AppGlyph::checkCircle: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath tick;
        tick.moveTo(7, 12.3);
        tick.lineTo(10.5, 15.6);
        tick.lineTo(17, 8.8);
        // The stroker turns the open tick into an area 2.4 units wide. Subtracting needs such an
        // area, as the bare line would cut out only the region it encloses.
        QPainterPathStroker st;
        st.setWidth(2.4);
        st.setCapStyle(Qt::RoundCap);
        st.setJoinStyle(Qt::RoundJoin);
        fill(disc.subtracted(st.createStroke(tick)));
        break;
    }
    case AppGlyph::warningTriangle: {
        QPainterPath tri;
        tri.moveTo(12, 2.5);
        tri.lineTo(22.5, 20.5);
        tri.lineTo(1.5, 20.5);
        tri.closeSubpath();
        QPainterPath mark;
        // Bar and dot are cut out of the triangle. The bar ends at y 15.2 and the dot starts at
        // 16.1, so a strip of 0.9 units keeps them apart.
        mark.addRoundedRect(QRectF(10.9, 8, 2.2, 7.2), 1, 1);
        mark.addEllipse(QPointF(12, 17.4), 1.3, 1.3);
        fill(tri.subtracted(mark));
        break;
    }
    case AppGlyph::errorCircle: {
        QPainterPath disc;
        disc.addEllipse(QPointF(12, 12), 10, 10);
        QPainterPath cross;
        cross.moveTo(8, 8);
        cross.lineTo(16, 16);
        cross.moveTo(16, 8);
        cross.lineTo(8, 16);
        // As with the tick, the two crossing lines have to become an area, here 3 units wide,
        // before they can be cut out of the disc.
        QPainterPathStroker st;
        st.setWidth(3.0);
        st.setCapStyle(Qt::RoundCap);
        fill(disc.subtracted(st.createStroke(cross)));
        break;
    }
    case AppGlyph::back:
        // Two separate lines have no join between them; the round caps that meet at (7.5, 12) are
        // what make the corner look whole.
        painter.drawLine(QPointF(15, 4.5), QPointF(7.5, 12));
        painter.drawLine(QPointF(7.5, 12), QPointF(15, 19.5));
        break;
    case AppGlyph::close:
        painter.drawLine(QPointF(6, 6), QPointF(18, 18));
        painter.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case AppGlyph::plus:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AppGlyph::save:
        // These are the same two strokes as in the check case, written out separately, so a change
        // to one does not reach the other.
        painter.drawLine(QPointF(5, 12.5), QPointF(10, 17.5));
        painter.drawLine(QPointF(10, 17.5), QPointF(19, 7));
        break;
    case AppGlyph::place: {
        // A map pin.
        QPainterPath pin;
        pin.moveTo(12, 21.5);
        pin.cubicTo(7, 16, 5, 12.5, 5, 9.5);
        // Qt counts angles anticlockwise from the right, so 180 with a sweep of -180 runs from the
        // left point (5, 9.5) over the top to (19, 9.5). Both curves have to meet the arc at those
        // points, or a straight joining line would appear.
        pin.arcTo(QRectF(5, 2.5, 14, 14), 180, -180);
        pin.cubicTo(19, 12.5, 17, 16, 12, 21.5);
        painter.drawPath(pin);
        painter.drawEllipse(QPointF(12, 9.5), 2.6, 2.6);
        break;
    }
    case AppGlyph::clock:
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(12, 12), QPointF(12, 7));
        painter.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case AppGlyph::book:
        // An open book.
        painter.drawLine(QPointF(12, 6.5), QPointF(12, 19.5));
        // A single outline around both pages, starting and ending at the top of the spine at (12,
        // 6.5). The spine itself is the separate line drawn before it.
        painter.drawPath([] {
            QPainterPath p;
            p.moveTo(12, 6.5);
            p.cubicTo(9.5, 5, 6, 4.8, 3, 5.5);
            p.lineTo(3, 18.5);
            p.cubicTo(6, 17.8, 9.5, 18, 12, 19.5);
            p.cubicTo(14.5, 18, 18, 17.8, 21, 18.5);
            p.lineTo(21, 5.5);
            p.cubicTo(18, 4.8, 14.5, 5, 12, 6.5);
            return p;
        }());
        break;
    case AppGlyph::calendar:
    case AppGlyph::calendarDay:
        painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 3, 3);
        painter.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        painter.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        painter.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        // The two calendars share the frame, the header line and the rings; only the content
        // differs. One has a single solid square, the other two rows of three dots at x 8, 12 and
        // 16 and y 13 and 16.8.
        if (glyph == AppGlyph::calendarDay) {
            fill([] {
                QPainterPath p;
                p.addRoundedRect(QRectF(7, 12, 5, 5), 1, 1);
                return p;
            }());
        } else {
            for (int row = 0; row < 2; ++row) {
                for (int col = 0; col < 3; ++col) {
                    QPainterPath dot;
                    dot.addEllipse(QPointF(8 + col * 4, 13 + row * 3.8), 1.1, 1.1);
                    fill(dot);
                }
            }
        }
        break;
    case AppGlyph::grid:
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 2; ++col) {
                // Tiles of 7 units repeat every 9, covering 4 to 11 and 13 to 20, which leaves the
                // same margin of 4 on both sides of the grid.
                painter.drawRoundedRect(QRectF(4 + col * 9, 4 + row * 9, 7, 7), 1.8, 1.8);
            }
        }
        break;
    case AppGlyph::chevronRight:
        painter.drawLine(QPointF(9, 5.5), QPointF(15.5, 12));
        painter.drawLine(QPointF(15.5, 12), QPointF(9, 18.5));
        break;
    case AppGlyph::check:
        painter.drawLine(QPointF(5, 12.5), QPointF(10, 17.5));
        painter.drawLine(QPointF(10, 17.5), QPointF(19, 7));
        break;
    case AppGlyph::restore: {
        // Most of a circle, the head at its upper left end pointing down.
        QPainterPath arc;
        // This is the circle's point at 160 degrees: 12 + 8 × cos 160° = 4.48 and 12 - 8 × sin
        // 160° = 9.26. It has to match the start of the arc, and both lines of the head begin
        // here, so move all of them together.
        arc.moveTo(4.48, 9.26);
        arc.arcTo(QRectF(4, 4, 16, 16), 160, -290);
        painter.drawPath(arc);
        painter.drawLine(QPointF(4.48, 9.26), QPointF(7.9, 7.25));
        painter.drawLine(QPointF(4.48, 9.26), QPointF(3.1, 5.5));
        break;
    }
    case AppGlyph::brokenImage: {
        // A frame with a gap on the right, cracked across.
        QPainterPath frame;
        // The left side has a gap too, from y 12 down to 15.84, with the crack starting at its
        // upper end.
        frame.moveTo(3.36, 12);
        frame.lineTo(3.36, 3.84);
        frame.lineTo(20.64, 3.84);
        frame.lineTo(20.64, 10.56);
        frame.moveTo(20.64, 14.4);
        frame.lineTo(20.64, 20.16);
        frame.lineTo(3.36, 20.16);
        frame.lineTo(3.36, 15.84);
        painter.drawPath(frame);
        QPainterPath crack;
        crack.moveTo(3.36, 12);
        crack.lineTo(8.16, 9.12);
        crack.lineTo(12.48, 13.44);
        crack.lineTo(16.8, 10.08);
        // Ends midway in the right-hand gap, which runs from y 10.56 to 14.4.
        crack.lineTo(20.64, 12.48);
        painter.drawPath(crack);
        fill([] {
            QPainterPath d;
            d.addEllipse(QPointF(15.84, 7.2), 1.2, 1.2);
            return d;
        }());
        break;
    }
    case AppGlyph::videocamOff: {
        painter.drawRoundedRect(QRectF(QPointF(2.88, 7.2), QPointF(15.36, 17.28)), 1.44, 1.44);
        QPainterPath lens;
        // The lens is left open at x 15.36 because the right edge of the body closes it. The plain
        // videocam case repeats the same coordinates, so keep the two in step.
        lens.moveTo(15.36, 10.56);
        lens.lineTo(21.12, 7.68);
        lens.lineTo(21.12, 16.8);
        lens.lineTo(15.36, 13.92);
        painter.drawPath(lens);
        painter.drawLine(QPointF(2.4, 2.88), QPointF(21.6, 21.6));
        break;
    }
    case AppGlyph::mic: {
        // The capsule is 5.76 wide and its corner radius 2.88 is half of that, which makes both
        // ends full half circles.
        painter.drawRoundedRect(QRectF(QPointF(9.12, 2.4), QPointF(14.88, 13.92)), 2.88, 2.88);
        QPainterPath cup;
        cup.moveTo(6.24, 10.56);
        // The curve does not reach its control points at y 18.72; its lowest point is 0.25 × 10.56
        // + 0.75 × 18.72 = 16.68. The stem therefore starts at 16.8, right under the cup.
        cup.cubicTo(6.24, 18.72, 17.76, 18.72, 17.76, 10.56);
        painter.drawPath(cup);
        painter.drawLine(QPointF(12, 16.8), QPointF(12, 20.64));
        painter.drawLine(QPointF(9.12, 21.12), QPointF(14.88, 21.12));
        break;
    }
    case AppGlyph::playArrow:
        fill(playTriangle());
        break;
    case AppGlyph::playCircleFilled: {
        QPainterPath disc;
        disc.addEllipse(QRectF(0.96, 0.96, 22.08, 22.08));
        // The triangle is cut out of the disc, so the background shows through it. In this smaller
        // box its corners are at about (10.5, 8.8), (16.3, 12) and (10.5, 15.2).
        fill(disc.subtracted(playTriangle(QRectF(QPointF(7.2, 6.72), QPointF(18.24, 17.28)))));
        break;
    }
    case AppGlyph::pause: {
        QPainterPath bars;
        bars.addRoundedRect(QRectF(QPointF(6.24, 4.8), QPointF(10.08, 19.2)), 0.72, 0.72);
        bars.addRoundedRect(QRectF(QPointF(13.92, 4.8), QPointF(17.76, 19.2)), 0.72, 0.72);
        fill(bars);
        break;
    }
    case AppGlyph::volume:
    case AppGlyph::volumeOff: {
        QPainterPath speaker;
        speaker.moveTo(2.88, 9.12);
        speaker.lineTo(7.2, 9.12);
        speaker.lineTo(12, 4.8);
        speaker.lineTo(12, 19.2);
        speaker.lineTo(7.2, 14.88);
        speaker.lineTo(2.88, 14.88);
        speaker.closeSubpath();
        fill(speaker);
        if (glyph == AppGlyph::volume) {
            // drawArc takes sixteenths of a degree, hence the factor 16. Starting at -50 degrees
            // and sweeping 100 gives an arc that bulges to the right, centred on the horizontal.
            painter.drawArc(QRectF(QPointF(10.08, 7.68), QPointF(16.8, 16.32)), -50 * 16, 100 * 16);
            painter.drawArc(QRectF(QPointF(9.6, 4.32), QPointF(20.64, 19.68)), -50 * 16, 100 * 16);
        } else {
            painter.drawLine(QPointF(14.88, 9.12), QPointF(20.64, 14.88));
            painter.drawLine(QPointF(20.64, 9.12), QPointF(14.88, 14.88));
        }
        break;
    }
    case AppGlyph::fullscreen:
    case AppGlyph::fullscreenExit: {
        // Four corners, pointing out (enter) or in (leave).
        const bool exit = glyph == AppGlyph::fullscreenExit;
        // Here a is the corner of the top left bracket and b the end of its arms; c and d are
        // their mirror images, 24 - a and 24 - b. Entering puts the corner at 3.84 with arms
        // running in to 9.12; leaving swaps the two values, so the brackets turn inside out.
        const qreal a = exit ? 9.12 : 3.84;
        const qreal b = exit ? 3.84 : 9.12;
        const qreal c = exit ? 14.88 : 20.16;
        const qreal d = exit ? 20.16 : 14.88;
        painter.drawPolyline(QPolygonF({{a, b}, {a, a}, {b, a}}));
        painter.drawPolyline(QPolygonF({{d, a}, {c, a}, {c, b}}));
        painter.drawPolyline(QPolygonF({{c, d}, {c, c}, {d, c}}));
        painter.drawPolyline(QPolygonF({{b, c}, {a, c}, {a, d}}));
        break;
    }
    case AppGlyph::bookFilled: {
        // An open book, both pages solid, parted by the spine.
        QPainterPath left;
        left.moveTo(12, 6.5);
        left.cubicTo(9.5, 4.8, 6, 4.5, 2.5, 5.2);
        left.lineTo(2.5, 18.5);
        left.cubicTo(6, 17.8, 9.5, 18.2, 12, 20);
        left.closeSubpath();
        QPainterPath right;
        right.moveTo(12, 6.5);
        right.cubicTo(14.5, 4.8, 18, 4.5, 21.5, 5.2);
        right.lineTo(21.5, 18.5);
        right.cubicTo(18, 17.8, 14.5, 18.2, 12, 20);
        right.closeSubpath();
        QPainterPath spine;
        spine.addRect(QRectF(11.4, 6, 1.2, 14.5));
        // The pages are joined first and the strip is cut afterwards, so both lose the same 0.6
        // units at the middle and a clean gap of 1.2 is left from top to bottom.
        fill(left.united(right).subtracted(spine));
        break;
    }
    case AppGlyph::noteWithPen: {
        painter.drawRoundedRect(QRectF(3.5, 3.5, 13, 17), 2, 2);
        painter.drawLine(QPointF(7, 9), QPointF(13, 9));
        painter.drawLine(QPointF(7, 13), QPointF(11, 13));
        QPainterPath nib;
        nib.moveTo(19.5, 7);
        nib.lineTo(22, 9.5);
        nib.lineTo(14.5, 17);
        nib.lineTo(11.5, 17.8);
        nib.lineTo(12.2, 14.8);
        nib.closeSubpath();
        // Outlined as well as filled: the stroke rounds its corners.
        painter.setBrush(color);
        // The brush stays set after this. Nothing more is drawn in this case, and the restore() at
        // the end puts the caller's brush back.
        painter.drawPath(nib);
        break;
    }
    case AppGlyph::bolt: {
        QPainterPath bolt;
        bolt.moveTo(14, 2);
        bolt.lineTo(5, 13.5);
        bolt.lineTo(11, 13.5);
        bolt.lineTo(9.5, 22);
        bolt.lineTo(19, 10);
        bolt.lineTo(13, 10);
        bolt.closeSubpath();
        fill(bolt);
        break;
    }
    case AppGlyph::compass: {
        painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        QPainterPath needle;
        // The needle is symmetric about the centre (12, 12): opposite corners add up to 24 on both
        // axes, as in 16.5 + 7.5 and 13.6 + 10.4.
        needle.moveTo(16.5, 7.5);
        needle.lineTo(13.6, 13.6);
        needle.lineTo(7.5, 16.5);
        needle.lineTo(10.4, 10.4);
        needle.closeSubpath();
        fill(needle);
        break;
    }
    case AppGlyph::photo: {
        painter.drawRoundedRect(QRectF(QPointF(3.36, 3.84), QPointF(20.64, 20.16)), 2.4, 2.4);
        QPainterPath hills;
        // The ridge starts and ends exactly on the frame's sides, x 3.36 and 20.64, so no gap
        // shows between them.
        hills.moveTo(3.36, 17.28);
        hills.lineTo(9.12, 11.52);
        hills.lineTo(13.44, 15.84);
        hills.lineTo(16.32, 12.96);
        hills.lineTo(20.64, 17.28);
        painter.drawPath(hills);
        fill([] {
            QPainterPath sun;
            sun.addEllipse(QPointF(15.84, 8.16), 1.6, 1.6);
            return sun;
        }());
        break;
    }
    case AppGlyph::camera: {
        QPainterPath body;
        body.moveTo(3, 8.5);
        body.lineTo(7.2, 8.5);
        body.lineTo(8.8, 5.5);
        body.lineTo(15.2, 5.5);
        body.lineTo(16.8, 8.5);
        body.lineTo(21, 8.5);
        body.lineTo(21, 19.5);
        body.lineTo(3, 19.5);
        body.closeSubpath();
        painter.drawPath(body);
        painter.drawEllipse(QPointF(12, 13.8), 3.6, 3.6);
        break;
    }
    case AppGlyph::videocam: {
        painter.drawRoundedRect(QRectF(QPointF(2.88, 7.2), QPointF(15.36, 17.28)), 1.44, 1.44);
        QPainterPath lens;
        lens.moveTo(15.36, 10.56);
        lens.lineTo(21.12, 7.68);
        lens.lineTo(21.12, 16.8);
        lens.lineTo(15.36, 13.92);
        painter.drawPath(lens);
        break;
    }
    case AppGlyph::stop: {
        QPainterPath square;
        square.addRoundedRect(QRectF(6, 6, 12, 12), 2.4, 2.4);
        fill(square);
        break;
    }
    case AppGlyph::heart: {
        QPainterPath heart;
        heart.moveTo(12, 20);
        heart.cubicTo(4.5, 14.5, 2.5, 11.5, 2.8, 8.2);
        heart.cubicTo(3.2, 4.6, 7.8, 3.2, 12, 7.2);
        // The right half mirrors the left about x 12, so a point moved on one side needs 24 minus
        // its x on the other, as with 7.8 and 16.2.
        heart.cubicTo(16.2, 3.2, 20.8, 4.6, 21.2, 8.2);
        heart.cubicTo(21.5, 11.5, 19.5, 14.5, 12, 20);
        heart.closeSubpath();
        painter.drawPath(heart);
        break;
    }
    case AppGlyph::tag: {
        QPainterPath label;
        label.moveTo(3.5, 4.5);
        label.lineTo(11.5, 3.5);
        label.lineTo(20.5, 12.5);
        label.lineTo(12.5, 20.5);
        label.lineTo(3.5, 11.5);
        label.closeSubpath();
        painter.drawPath(label);
        painter.drawEllipse(QPointF(8, 8), 1.5, 1.5);
        break;
    }
    case AppGlyph::photos:
        painter.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2.5, 2.5);
        painter.drawEllipse(QPointF(9, 9.5), 1.7, 1.7);
        painter.drawPolyline(QPolygonF({{4, 17.5}, {9.5, 12.5}, {13, 15.5}, {16, 13}, {20, 16.5}}));
        break;
    // The place of default among the cases does not matter: upload, download and lookBack below
    // still match first. A new enum value without a case lands here, and because of the default
    // the compiler does not warn about it.
    default: paintPreferenceGlyph(painter, glyph, color); break;
    case AppGlyph::upload:
    case AppGlyph::download: {
        // An arrow out of (or into) an open tray.
        QPainterPath tray;
        tray.moveTo(4.5, 14.5);
        tray.lineTo(4.5, 18);
        tray.quadTo(4.5, 19.5, 6, 19.5);
        tray.lineTo(18, 19.5);
        tray.quadTo(19.5, 19.5, 19.5, 18);
        tray.lineTo(19.5, 14.5);
        painter.drawPath(tray);
        painter.drawLine(QPointF(12, 4), QPointF(12, 15));
        const bool up = glyph == AppGlyph::upload;
        // Both arrows share the shaft from y 4 to 15; only the head changes ends. The wings lie
        // 4.5 units behind the tip either way, 4 to 8.5 or 15 to 10.5.
        const qreal tip = up ? 4 : 15;
        const qreal wing = up ? 8.5 : 10.5;
        painter.drawLine(QPointF(12, tip), QPointF(8, wing));
        painter.drawLine(QPointF(12, tip), QPointF(16, wing));
        break;
    }
    case AppGlyph::lookBack: {
        // Most of a circle, open at the left where an arrowhead turns it back,
        // and the hands of a clock inside.
        const QRectF ring(4, 4, 16, 16);
        QPainterPath arc;
        // arcMoveTo goes to the start of the arc without drawing a line there. The sweep of -300
        // runs clockwise from 150 to -150 degrees and leaves 60 degrees open at the left.
        arc.arcMoveTo(ring, 150);
        arc.arcTo(ring, 150, -300);
        painter.drawPath(arc);
        const qreal angle = 150 * M_PI / 180;
        // Works out the arc's first point again, about (5.07, 8), for the arrowhead. The sine is
        // negated because y grows downwards, and the 8 is the ring's radius, so it has to change
        // along with the ring.
        const QPointF start = ring.center() + QPointF(8 * std::cos(angle), -8 * std::sin(angle));
        painter.drawLine(start, start + QPointF(-0.2, -3.6));
        painter.drawLine(start, start + QPointF(3.4, 0.6));
        painter.drawLine(QPointF(12, 8), QPointF(12, 12.3));
        painter.drawLine(QPointF(12, 12.3), QPointF(15, 14));
        break;
    }
    }
    painter.restore();
}

QIcon glyphIcon(AppGlyph glyph, const QColor& color, int size) {
    // Twice the logical size for sharp edges on dense screens: the default of 24 gives 48 by 48
    // pixels.
    QPixmap pm(size * 2, size * 2);
    // A new pixmap has undefined content, so it has to be cleared before a glyph with empty areas
    // is painted on it.
    pm.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is changed and handed to the icon.
        QPainter p(&pm);
        paintGlyph(p, glyph, QRectF(0, 0, size * 2, size * 2), color);
    }
    // Set only after painting. With the ratio already at 2, the painter would work in logical
    // units, and a box of 48 would cover 96 pixels and be cut off.
    pm.setDevicePixelRatio(2);
    return QIcon(pm);
}

}  // namespace velmora
