/*
 * Draws the media symbols from lines, arcs and filled paths. The box is first reduced to a centred
 * square, and the cases then place their points as fractions of that square, so a shape keeps its
 * proportions at every size. Line shapes use a round pen, solid ones a brush without a pen. The
 * painter's state is saved before the switch and restored after it.
 */
#include "ui/media/media_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {
namespace {

// In a 100 px square the corners are (30, 20), (82, 50) and (30, 80). The rectangle is a parameter
// because the filled circle passes a smaller one than the icon's square.
QPainterPath playTriangle(const QRectF& r) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.20);
    path.lineTo(r.left() + r.width() * 0.82, r.center().y());
    path.lineTo(r.left() + r.width() * 0.30, r.top() + r.height() * 0.80);
    path.closeSubpath();
    return path;
}

}  // namespace

void paintMediaIcon(QPainter& p, MediaIcon icon, const QRectF& box, const QColor& color) {
    // A 40 x 20 box gives a 20 px square that starts 10 px from the box's left edge.
    const qreal side = qMin(box.width(), box.height());
    const QRectF r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The stroke grows with the icon, 2.04 px at 24 px, but never drops below 1.2 px, which is
    // reached at about 14 px.
    const qreal stroke = qMax(1.2, side * 0.085);
    // Each case has to leave by break so that restore() runs; a return would hand the painter back
    // with this pen, brush and render hint.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    auto at = [&r](qreal x, qreal y) { return QPointF(r.left() + r.width() * x, r.top() + r.height() * y); };
    switch (icon) {
    case MediaIcon::brokenImage: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath frame;
        // The outline has a gap on each side, 0.50 to 0.66 on the left and 0.44 to 0.60 on the
        // right, where the crack meets the edges.
        frame.moveTo(at(0.14, 0.50));
        frame.lineTo(at(0.14, 0.16));
        frame.lineTo(at(0.86, 0.16));
        frame.lineTo(at(0.86, 0.44));
        frame.moveTo(at(0.86, 0.60));
        frame.lineTo(at(0.86, 0.84));
        frame.lineTo(at(0.14, 0.84));
        frame.lineTo(at(0.14, 0.66));
        p.drawPath(frame);
        // The crack.
        QPainterPath crack;
        crack.moveTo(at(0.14, 0.50));
        crack.lineTo(at(0.34, 0.38));
        crack.lineTo(at(0.52, 0.56));
        crack.lineTo(at(0.70, 0.42));
        crack.lineTo(at(0.86, 0.52));
        p.drawPath(crack);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(at(0.66, 0.30), side * 0.05, side * 0.05);
        break;
    }
    case MediaIcon::videocamOff: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(at(0.12, 0.30), at(0.64, 0.72)), side * 0.06, side * 0.06);
        QPainterPath lens;
        // Left open on purpose: both ends lie on the body's right edge at 0.64, which closes the
        // shape.
        lens.moveTo(at(0.64, 0.44));
        lens.lineTo(at(0.88, 0.32));
        lens.lineTo(at(0.88, 0.70));
        lens.lineTo(at(0.64, 0.58));
        p.drawPath(lens);
        p.drawLine(at(0.10, 0.12), at(0.90, 0.90));
        break;
    }
    case MediaIcon::mic: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The radius is half the width of 0.24, so the ends are full half circles.
        p.drawRoundedRect(QRectF(at(0.38, 0.10), at(0.62, 0.58)), side * 0.12, side * 0.12);
        QPainterPath cup;
        cup.moveTo(at(0.26, 0.44));
        // The curve's lowest point is at about 0.695, where the stem below begins.
        cup.cubicTo(at(0.26, 0.78), at(0.74, 0.78), at(0.74, 0.44));
        p.drawPath(cup);
        p.drawLine(at(0.50, 0.70), at(0.50, 0.86));
        p.drawLine(at(0.38, 0.88), at(0.62, 0.88));
        break;
    }
    case MediaIcon::playArrow:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(playTriangle(r));
        break;
    case MediaIcon::playCircleFilled: {
        QPainterPath path;
        path.addEllipse(r.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
        const QRectF inner(at(0.30, 0.28), at(0.76, 0.72));
        // The triangle is cut out of the disc, so what was painted beneath shows through and no
        // second colour is needed.
        path = path.subtracted(playTriangle(inner));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(path);
        break;
    }
    case MediaIcon::pause:
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(at(0.26, 0.20), at(0.42, 0.80)), side * 0.03, side * 0.03);
        p.drawRoundedRect(QRectF(at(0.58, 0.20), at(0.74, 0.80)), side * 0.03, side * 0.03);
        break;
    case MediaIcon::close:
        p.setPen(pen);
        p.drawLine(at(0.24, 0.24), at(0.76, 0.76));
        p.drawLine(at(0.76, 0.24), at(0.24, 0.76));
        break;
    case MediaIcon::volume:
    case MediaIcon::volumeOff: {
        QPainterPath speaker;
        speaker.moveTo(at(0.12, 0.38));
        speaker.lineTo(at(0.30, 0.38));
        speaker.lineTo(at(0.50, 0.20));
        speaker.lineTo(at(0.50, 0.80));
        speaker.lineTo(at(0.30, 0.62));
        speaker.lineTo(at(0.12, 0.62));
        speaker.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(speaker);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (icon == MediaIcon::volume) {
            // Angles are in sixteenths of a degree: from -50 to +50 degrees, centred on the
            // right-hand side.
            p.drawArc(QRectF(at(0.42, 0.32), at(0.70, 0.68)), -50 * 16, 100 * 16);
            p.drawArc(QRectF(at(0.40, 0.18), at(0.86, 0.82)), -50 * 16, 100 * 16);
        } else {
            p.drawLine(at(0.62, 0.38), at(0.86, 0.62));
            p.drawLine(at(0.86, 0.38), at(0.62, 0.62));
        }
        break;
    }
    case MediaIcon::fullscreen:
    case MediaIcon::fullscreenExit: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const bool exit = icon == MediaIcon::fullscreenExit;
        // a and c are where the corners bend, b and d where their arms end. Entering bends at 0.16
        // with arms to 0.38; leaving swaps the two, which turns the corners inward. c and d mirror
        // a and b around 0.5.
        const qreal a = exit ? 0.38 : 0.16;
        const qreal b = exit ? 0.16 : 0.38;
        const qreal c = exit ? 0.62 : 0.84;
        const qreal d = exit ? 0.84 : 0.62;
        // Four corners, pointing out (enter) or in (leave).
        p.drawPolyline(QPolygonF({at(a, b), at(a, a), at(b, a)}));
        p.drawPolyline(QPolygonF({at(d, a), at(c, a), at(c, b)}));
        p.drawPolyline(QPolygonF({at(c, d), at(c, c), at(d, c)}));
        p.drawPolyline(QPolygonF({at(b, c), at(a, c), at(a, d)}));
        break;
    }
    }
    p.restore();
}

}  // namespace velmora
