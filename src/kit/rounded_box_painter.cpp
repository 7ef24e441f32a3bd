/*
 * Paints a rounded, outlined box from pieces of a small cached picture. paintRoundedBox() cuts
 * each axis with Axis, has smallBox() find or draw the picture in those lengths, then copies the
 * corners as they are and stretches the one-pixel edges. Under a transform other than a
 * whole-pixel shift, or when neither axis is long enough to cut, it draws the path directly.
 */
#include "kit/rounded_box_painter.h"

#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QVarLengthArray>

#include <cmath>

namespace velmora {

namespace {

// The corner's side: the inset, the radius and the outline's reach, whole pixels.
int cornerSide(qreal inset, qreal radius, qreal borderWidth) {
    // Inset 0.5, radius 12 and a border of 1 make 13, and one more is 14: the spare pixel keeps
    // the antialiased end of the curve out of the stretched edge.
    return int(std::ceil(inset + radius + borderWidth / 2)) + 1;
}

// One axis of the box: cut into a corner, one pixel stretched and the other
// corner when it is long enough, else taken whole.
struct Axis {
    int pictureLength = 0;
    struct Piece {
        int from, length, at, span;
    };
    QVarLengthArray<Piece, 3> pieces;
    bool sliced = false;

    Axis(int start, int length, int corner) {
        // With a corner of 14 the shortest length that is cut is 29, which leaves the middle piece
        // a span of one pixel.
        sliced = length >= 2 * corner + 1;
        if (!sliced) {
            pictureLength = length;
            pieces.append({0, length, start, length});
            return;
        }
        pictureLength = 2 * corner + 1;
        pieces.append({0, corner, start, corner});
        // From 10, a length of 100 and a corner of 14 give spans of 14, 72 and 14 at 10, 24 and
        // 96, read from a picture 29 long.
        pieces.append({corner, 1, start + corner, length - 2 * corner});
        pieces.append({corner + 1, corner, start + length - corner, corner});
    }
};

// The box at its smallest: two corners and one pixel of edge between them
// along each axis long enough to cut.
QPixmap smallBox(QSize size, qreal inset, qreal radius, const QColor& fill, const QColor& border,
                 qreal borderWidth, qreal dpr) {
    // The key has to name everything the drawing below reads, or boxes of different looks would
    // share one picture.
    const QString key = QStringLiteral("velmora-box/%1x%2/%3/%4/%5/%6/%7/%8")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(inset)
                            .arg(radius)
                            .arg(fill.rgba())
                            .arg(border.isValid() ? border.rgba() : 0)
                            .arg(borderWidth)
                            .arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = QPixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(fill);
        if (border.isValid() && borderWidth > 0)
            p.setPen(QPen(border, borderWidth));
        else
            p.setPen(Qt::NoPen);
        const QRectF box =
            QRectF(QPointF(0, 0), QSizeF(size)).adjusted(inset, inset, -inset, -inset);
        p.drawRoundedRect(box, radius, radius);
    }
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

}  // namespace

void paintRoundedBox(QPainter& painter, const QRect& rect, qreal inset, qreal radius,
                     const QColor& fill, const QColor& border, qreal borderWidth) {
    if (rect.isEmpty()) return;
    const int corner = cornerSide(inset, radius, borderWidth);
    const Axis across(rect.left(), rect.width(), corner);
    const Axis down(rect.top(), rect.height(), corner);
    // Placed between pixels, or nothing to cut: the path as it is.
    const QTransform& t = painter.transform();
    const bool whole = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
                       t.dy() == std::floor(t.dy());
    // One cut axis is enough: a box of 100 × 20 with a corner of 14 uses a picture of 29 × 20.
    if (!whole || (!across.sliced && !down.sliced)) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(fill);
        if (border.isValid() && borderWidth > 0)
            painter.setPen(QPen(border, borderWidth));
        else
            painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect).adjusted(inset, inset, -inset, -inset), radius,
                                radius);
        painter.restore();
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap box = smallBox(QSize(across.pictureLength, down.pictureLength), inset, radius,
                                 fill, border, borderWidth, dpr);
    painter.save();
    // Smoothing would blend the neighbouring corner pixels into the edge as its one pixel is
    // stretched.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int i = 0; i < across.pieces.size(); ++i) {
        for (int j = 0; j < down.pieces.size(); ++j) {
            const auto& x = across.pieces[i];
            const auto& y = down.pieces[j];
            if (x.span <= 0 || y.span <= 0) continue;
            const QRect target(x.at, y.at, x.span, y.span);
            // The middle of a box cut both ways is the fill alone.
            if (across.sliced && down.sliced && i == 1 && j == 1) {
                painter.fillRect(target, fill);
                continue;
            }
            painter.drawPixmap(QRectF(target), box,
                               QRectF(x.from * dpr, y.from * dpr, x.length * dpr, y.length * dpr));
        }
    }
    painter.restore();
}

}  // namespace velmora
