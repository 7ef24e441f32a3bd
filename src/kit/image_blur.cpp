#include "kit/image_blur.h"

#include <QHash>
#include <QPainter>

#include <QColor>
#include <array>
#include <cmath>
#include <vector>

namespace velmora {
namespace {

// One horizontal box pass of radius r over premultiplied pixels, written transposed
// so two calls blur both directions.
void boxPassTransposed(const QImage& in, QImage& out, int r) {
    const int w = in.width(), h = in.height();
    const int window = 2 * r + 1;
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        int sa = 0, sr = 0, sg = 0, sb = 0;
        auto at = [&](int x) { return row[qBound(0, x, w - 1)]; };
        for (int x = -r; x <= r; ++x) {
            const QRgb p = at(x);
            sa += qAlpha(p);
            sr += qRed(p);
            sg += qGreen(p);
            sb += qBlue(p);
        }
        for (int x = 0; x < w; ++x) {
            QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(x));
            dst[y] = qRgba(sr / window, sg / window, sb / window, sa / window);
            const QRgb add = at(x + r + 1), sub = at(x - r);
            sa += qAlpha(add) - qAlpha(sub);
            sr += qRed(add) - qRed(sub);
            sg += qGreen(add) - qGreen(sub);
            sb += qBlue(add) - qBlue(sub);
        }
    }
}

}  // namespace

QImage gaussianBlurReduced(const QImage& source, qreal sigma, int* factorOut) {
    // What is left of sigma on the reduced copy stays above two pixels.
    const int factor = sigma >= 16 ? 8 : sigma >= 8 ? 4 : 1;
    if (factorOut) *factorOut = factor;
    if (source.isNull()) return source;
    QImage small = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Qt's own smooth scaling averages the blocks (and is optimised even when
    // this code is not).
    if (factor > 1) {
        small = small.scaled(qMax(1, small.width() / factor), qMax(1, small.height() / factor),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const qreal s = sigma / factor;
    // Three boxes of this width give the variance of the Gaussian.
    const int r = qMax(1, int(std::lround((std::sqrt(4.0 * s * s + 1.0) - 1.0) / 2.0)));
    QImage a = small;
    QImage b(small.height(), small.width(), QImage::Format_ARGB32_Premultiplied);
    for (int pass = 0; pass < 3; ++pass) {
        boxPassTransposed(a, b, r);
        QImage c(a.width(), a.height(), QImage::Format_ARGB32_Premultiplied);
        boxPassTransposed(b, c, r);
        a = c;
    }
    return a;
}

QImage gaussianBlur(const QImage& source, qreal sigma) {
    int factor = 1;
    QImage small = gaussianBlurReduced(source, sigma, &factor);
    if (factor == 1 || small.isNull()) return small;
    return small.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage softShadow(const QSize& size, qreal radius, const QColor& color, qreal blur) {
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1x%2/%3/%4/%5")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(radius)
                            .arg(color.rgba())
                            .arg(blur);
    if (auto it = cache.find(key); it != cache.end()) return *it;
    const int pad = int(std::ceil(blur * 1.5));
    QImage img(size + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(pad, pad, size.width(), size.height()), radius, radius);
    }
    // A blur radius is about two sigmas.
    img = gaussianBlur(img, blur / 2.0);
    if (cache.size() > 64) cache.clear();
    cache.insert(key, img);
    return img;
}

namespace {

// Where the pieces of a shadow come from and go to along one axis.
struct ShadowStrips {
    int count;
    std::array<int, 3> from, fromLength, to, toLength;
};

// start and length: the shadow's place on screen along the axis. smallLength:
// the small shadow's length on it when it is stretched at its middle, or 0
// when it is drawn whole, at the box's own size.
ShadowStrips stripsAlong(int start, int length, int edge, int smallLength) {
    if (smallLength == 0) return {1, {0}, {length}, {start}, {length}};
    return {3,
            {0, smallLength / 2, smallLength - edge},
            {edge, 1, edge},
            {start, start + edge, start + length - edge},
            {edge, length - 2 * edge, edge}};
}

}  // namespace

void paintSoftShadow(QPainter& painter, const QRect& box, qreal radius, const QColor& color,
                     qreal blur) {
    const int pad = int(std::ceil(blur * 1.5));
    // A row or column this far from a side, or farther, sees no corner and no
    // other side through the blur: in the middle the shadow is alike all along.
    const int reach = int(std::ceil(radius)) + pad;
    const int least = 2 * reach + 16;
    const bool wide = box.width() > least, tall = box.height() > least;
    const QImage small = softShadow(QSize(wide ? least : box.width(), tall ? least : box.height()),
                                    radius, color, blur);
    const QRect target = box.adjusted(-pad, -pad, pad, pad);
    const int edge = pad + reach;
    const ShadowStrips across =
        stripsAlong(target.left(), target.width(), edge, wide ? small.width() : 0);
    const ShadowStrips down =
        stripsAlong(target.top(), target.height(), edge, tall ? small.height() : 0);
    for (int row = 0; row < down.count; ++row) {
        for (int column = 0; column < across.count; ++column) {
            painter.drawImage(
                QRect(across.to[column], down.to[row], across.toLength[column], down.toLength[row]),
                small,
                QRect(across.from[column], down.from[row], across.fromLength[column],
                      down.fromLength[row]));
        }
    }
}

}  // namespace velmora
