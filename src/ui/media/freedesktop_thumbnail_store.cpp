#include "ui/media/freedesktop_thumbnail_store.h"

#include "core/pictures/built_in_png_reader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>

#include <array>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace velmora {
namespace {

constexpr std::array<FreedesktopThumbnailStore::Flavor, 4> kFlavors{
    FreedesktopThumbnailStore::Flavor::normal, FreedesktopThumbnailStore::Flavor::large,
    FreedesktopThumbnailStore::Flavor::xLarge, FreedesktopThumbnailStore::Flavor::xxLarge};

// Seconds since the epoch, as Thumb::MTime holds it; nothing when the file is gone.
std::optional<qint64> modifiedSeconds(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    return info.lastModified().toSecsSinceEpoch();
}

}  // namespace

int FreedesktopThumbnailStore::edgeOf(Flavor flavor) {
    switch (flavor) {
        case Flavor::normal:
            return 128;
        case Flavor::large:
            return 256;
        case Flavor::xLarge:
            return 512;
        case Flavor::xxLarge:
            return 1024;
    }
    return 128;
}

QString FreedesktopThumbnailStore::folderName(Flavor flavor) {
    switch (flavor) {
        case Flavor::normal:
            return QStringLiteral("normal");
        case Flavor::large:
            return QStringLiteral("large");
        case Flavor::xLarge:
            return QStringLiteral("x-large");
        case Flavor::xxLarge:
            return QStringLiteral("xx-large");
    }
    return QStringLiteral("normal");
}

std::optional<FreedesktopThumbnailStore::Flavor> FreedesktopThumbnailStore::flavorFor(int edge) {
    for (Flavor flavor : kFlavors) {
        // The shorter side of a 16:9 picture fitted to the flavor.
        if (edgeOf(flavor) * 9 / 16 >= edge) return flavor;
    }
    return std::nullopt;
}

QString FreedesktopThumbnailStore::root() {
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // The standard ignores a relative XDG_CACHE_HOME.
    if (cache.isEmpty() || QDir::isRelativePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

QByteArray FreedesktopThumbnailStore::uriOf(const QString& path) {
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
}

QString FreedesktopThumbnailStore::thumbnailPath(const QString& path, Flavor flavor) {
    const QByteArray md5 = QCryptographicHash::hash(uriOf(path), QCryptographicHash::Md5).toHex();
    return root() + QLatin1Char('/') + folderName(flavor) + QLatin1Char('/') +
           QString::fromLatin1(md5) + QStringLiteral(".png");
}

QImage FreedesktopThumbnailStore::load(const QString& path, Flavor flavor) {
    const auto modified = modifiedSeconds(path);
    if (!modified) return {};
    // QImageReader::text() splits keys at ':', so the chunks are read with the
    // picture (a thumbnail is small).
    QImageReader reader(thumbnailPath(path, flavor), "png");
    preferBuiltInPngReader(reader);
    QImage image = reader.read();
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")).toUtf8() != uriOf(path))
        return {};
    bool ok = false;
    const qint64 stored = image.text(QStringLiteral("Thumb::MTime")).toLongLong(&ok);
    if (!ok || stored != *modified) return {};
    // Seconds are coarse: a file replaced within one can still differ in size.
    const QString size = image.text(QStringLiteral("Thumb::Size"));
    if (!size.isEmpty() && size.toLongLong() != QFileInfo(path).size()) return {};
    return image;
}

QImage FreedesktopThumbnailStore::fitted(const QImage& picture, Flavor flavor) {
    const int edge = edgeOf(flavor);
    if (picture.isNull() || (picture.width() <= edge && picture.height() <= edge)) return picture;
    return picture.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool FreedesktopThumbnailStore::save(const QString& path, Flavor flavor, const QImage& picture) {
    const auto modified = modifiedSeconds(path);
    if (!modified || picture.isNull()) return false;
    const QString target = thumbnailPath(path, flavor);
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder)) return false;
    // Thumbnails tell what private files hold: the folders are the user's alone.
    QFile::setPermissions(root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QImage image = fitted(picture, flavor);
    image.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uriOf(path)));
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(*modified));
    if (const qint64 size = QFileInfo(path).size(); size >= 0)
        image.setText(QStringLiteral("Thumb::Size"), QString::number(size));
    image.setText(QStringLiteral("Software"), QStringLiteral("velmora"));
    // Readers never see half a file: written beside the target (only the
    // owner may read it), then renamed over it. Not forced to the disk: one
    // lost or cut short by a crash fails to load and is made again, while
    // waiting on the disk for each held back the next photo's decode.
    QByteArray part = QFile::encodeName(target) + ".XXXXXX";
    const int descriptor = ::mkostemp(part.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    bool written = false;
    {
        QFile file;
        if (file.open(descriptor, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            QImageWriter writer(&file, "png");
            // The lightest zlib level: a thumbnail written at the default one
            // costs several times its decode, for a file a few per cent smaller.
            writer.setQuality(90);
            written = writer.write(image) && file.flush();
            file.close();
            written = written && file.error() == QFileDevice::NoError;
        } else {
            ::close(descriptor);
        }
    }
    if (written && ::rename(part.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    ::unlink(part.constData());
    return false;
}

}  // namespace velmora
