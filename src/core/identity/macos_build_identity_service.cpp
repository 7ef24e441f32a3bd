#include "core/identity/macos_build_identity_service.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrent>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

std::optional<QString> walkUpForProjectRoot(const QString& start) {
    QDir dir(QFileInfo(start).absoluteFilePath());
    while (true) {
        if (QFileInfo(dir.filePath(QLatin1String(MacOSBuildIdentityService::projectManifest))).isFile() &&
            QFileInfo(dir.filePath(QLatin1String(MacOSBuildIdentityService::assetFolder))).isDir()) {
            return dir.absolutePath();
        }
        if (!dir.cdUp()) return std::nullopt;
    }
}

// Outcome of the picture work done off the UI thread.
struct BuildIconFiles {
    bool decoded = false;
    std::vector<std::pair<int, QByteArray>> pngs;
};

BuildIconFiles renderBuildIcons(const QString& path) {
    BuildIconFiles result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return result;
    QImage picture;
    if (!picture.loadFromData(file.readAll()) || picture.isNull()) return result;
    result.decoded = true;
    const int side = qMin(picture.width(), picture.height());
    const QImage big = picture
                           .copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side)
                           .scaled(1024, 1024, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                           .convertToFormat(QImage::Format_RGBA8888);
    for (int size : MacOSBuildIdentityService::iconSizes) {
        const QImage scaled =
            size == 1024 ? big : big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        // Qt takes 0 to 100 here; 60 is zlib's level 6.
        writer.setCompression(60);
        writer.write(MacOSBuildIdentityService::applyRoundedRectMask(scaled));
        result.pngs.emplace_back(size, bytes);
    }
    return result;
}

}  // namespace

MacOSBuildIdentityService::MacOSBuildIdentityService(std::optional<QStringList> candidates)
    : m_candidates(std::move(candidates)) {}

QStringList MacOSBuildIdentityService::candidates() const {
    if (m_candidates) return *m_candidates;
    QStringList list{QDir::currentPath()};
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        if (!list.contains(appDir)) list << appDir;
    }
    return list;
}

std::optional<QString> MacOSBuildIdentityService::findProjectRoot() const {
    for (const QString& candidate : candidates()) {
        if (auto root = walkUpForProjectRoot(candidate)) return root;
    }
    return std::nullopt;
}

double MacOSBuildIdentityService::roundedRectCoverage(int x, int y, int width, int height) {
    const double r = 0.225 * width;
    static constexpr double offsets[] = {0.125, 0.375, 0.625, 0.875};
    int inside = 0;
    for (double a : offsets) {
        for (double b : offsets) {
            const double sx = x + a, sy = y + b;
            if (sx < 0 || sx > width || sy < 0 || sy > height) continue;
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

QImage MacOSBuildIdentityService::applyRoundedRectMask(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_RGBA8888);
    const int w = out.width(), h = out.height();
    for (int y = 0; y < h; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double coverage = roundedRectCoverage(x, y, w, h);
            if (coverage >= 0.999) continue;
            uchar& alpha = row[x * 4 + 3];
            alpha = uchar(std::clamp<long>(std::lround(alpha * coverage), 0, 255));
        }
    }
    return out;
}

QCoro::Task<void> MacOSBuildIdentityService::applyBuildIcon(AppIconSelection selection) const {
    const std::optional<QString> root = findProjectRoot();
    if (!root) throw BuildIdentityException("macOS build resources were not found.");
    const QDir assets(QDir(*root).filePath(QLatin1String(assetFolder)));
    if (!assets.exists()) throw BuildIdentityException("The macOS app icon asset catalog is missing.");
    const QString path = selection.iconFilePath;
    if (!QFileInfo(path).isFile()) throw BuildIdentityException("The selected app icon image no longer exists.");
    // Kept in a local: GCC 12 mishandles temporaries inside a co_await expression.
    QFuture<BuildIconFiles> rendering = QtConcurrent::run(renderBuildIcons, path);
    const BuildIconFiles files = co_await rendering;
    if (!files.decoded) throw BuildIdentityException("Unsupported image format.");
    for (const auto& [size, bytes] : files.pngs) {
        QSaveFile out(assets.filePath(QStringLiteral("app_icon_%1.png").arg(size)));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            throw BuildIdentityException(out.errorString().toStdString());
        }
    }
}

}  // namespace velmora
