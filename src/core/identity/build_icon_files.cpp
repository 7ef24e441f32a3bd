/*
 * Turns one picture into rounded PNG icons of the requested sizes. The path overload decodes the
 * file and hands the image to the other overload, which crops, scales, masks and encodes it. The
 * mask multiplies each pixel's alpha by the share of the pixel inside a rounded rectangle.
 */
#include "core/identity/build_icon_files.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace velmora {

BuildIconFiles renderBuildIconFiles(const QString& picturePath, const QList<int>& sizes) {
    QFile file(picturePath);
    // A file that cannot be opened or decoded gives decoded = false and no PNGs, so callers test
    // that flag first.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QImage picture;
    if (!picture.loadFromData(file.readAll()) || picture.isNull()) return {};
    return renderBuildIconFiles(picture, sizes);
}

BuildIconFiles renderBuildIconFiles(const QImage& picture, const QList<int>& sizes) {
    BuildIconFiles result;
    if (picture.isNull()) return result;
    result.decoded = true;
    // A 1920 x 1080 picture gives side 1080, cut out from x = 420, y = 0.
    const int side = qMin(picture.width(), picture.height());
    const QImage big =
        picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side)
            .scaled(1024, 1024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_RGBA8888);
    for (int size : sizes) {
        const QImage scaled =
            size == 1024 ? big
                         : big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Qt takes 0 to 100 here; 60 is zlib's level 6.
        writer.setCompression(60);
        writer.write(applyRoundedIconMask(scaled));
        result.pngs.emplace_back(size, bytes);
    }
    return result;
}

// Tests a 4 x 4 grid of points in the pixel. At 16 x 16 the radius is 3.6, and pixel (1, 0) has 5
// points inside: coverage 0.3125, which turns alpha 255 into 80.
double roundedIconCoverage(int x, int y, int width, int height) {
    const double r = 0.225 * width;
    static constexpr double offsets[] = {0.125, 0.375, 0.625, 0.875};
    int inside = 0;
    for (double a : offsets) {
        for (double b : offsets) {
            const double sx = x + a, sy = y + b;
            if (sx < 0 || sx > width || sy < 0 || sy > height) continue;
            // A point in the middle band of either axis is inside; only points in the four corner
            // squares need the distance to their circle's centre.
            if ((sx >= r && sx <= width - r) || (sy >= r && sy <= height - r)) {
                ++inside;
                continue;
            }
            const double cx = sx < width / 2.0 ? r : width - r;
            const double cy = sy < height / 2.0 ? r : height - r;
            if (std::hypot(sx - cx, sy - cy) <= r) ++inside;
        }
    }
    return inside / 16.0;
}

QImage applyRoundedIconMask(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_RGBA8888);
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double coverage = roundedIconCoverage(x, y, w, h);
            // Coverage moves in steps of 1/16, so this skips only fully covered pixels.
            if (coverage >= 0.999) continue;
            uchar& alpha = row[x * 4 + 3];
            // The format is not premultiplied, so the colour bytes stay as they are.
            alpha = uchar(std::clamp<long>(std::lround(alpha * coverage), 0, 255));
        }
    }
    return out;
}

}  // namespace velmora
