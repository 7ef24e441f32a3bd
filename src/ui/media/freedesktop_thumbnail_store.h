#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace velmora {

// The thumbnail cache that desktop programs share
// ($XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails): a PNG per file, named by
// the MD5 of the file's URI, holding the URI and the file's modification time in
// its text chunks. A thumbnail whose file has changed since is not used. Every
// function is safe on any thread; none throws.
class FreedesktopThumbnailStore {
public:
    // The sizes of the standard: the thumbnail fits a square of this edge.
    enum class Flavor { normal, large, xLarge, xxLarge };

    static int edgeOf(Flavor flavor);
    static QString folderName(Flavor flavor);
    // The smallest flavor whose thumbnail still covers a square of `edge` pixels
    // for pictures up to 16:9; none when larger ones are needed.
    static std::optional<Flavor> flavorFor(int edge);

    // The cache folder ($XDG_CACHE_HOME/thumbnails).
    static QString root();
    // file:// URI of an absolute path, as the standard spells it.
    static QByteArray uriOf(const QString& path);
    // <root>/<flavor>/<md5 of the URI>.png
    static QString thumbnailPath(const QString& path, Flavor flavor);

    // The thumbnail of path, when one is cached for the file as it is now.
    static QImage load(const QString& path, Flavor flavor);
    // Stores a thumbnail made from the file as it is now (scaled down to fit
    // the flavor first), written to a temporary file and renamed into place.
    // False when the cache cannot be written.
    static bool save(const QString& path, Flavor flavor, const QImage& picture);
    // The picture scaled down (never up) to fit the flavor's square.
    static QImage fitted(const QImage& picture, Flavor flavor);
};

}  // namespace velmora
