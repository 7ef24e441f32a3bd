#pragma once

#include <QString>
#include <QStringList>

namespace velmora::bench {

// Real media to attach: photos of a few megapixels, short videos and short
// recordings, made once and kept in the temporary folder for later runs.
struct MediaPool {
    QStringList photos;
    QStringList videos;
    QStringList recordings;
};

// Makes what the pool misses: JPEGs painted with QPainter, clips and
// recordings encoded by gst-launch-1.0 with whichever encoders are installed.
// Throws when no encoder works.
MediaPool preparedMediaPool();

// A file of its own at target with the contents of source: a hard link where
// the file system allows one, a copy otherwise.
void placeFile(const QString& source, const QString& target);

}  // namespace velmora::bench
