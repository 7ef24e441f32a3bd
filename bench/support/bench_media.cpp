/*
 * Builds a pool of photos, video clips and sound recordings in a temporary folder and returns
 * their paths. Photos are painted in memory from a seed; the others come from gst-launch-1.0,
 * trying one encoder after another until one works. Output is written under a .part name and
 * renamed when finished, so a non-empty file under its final name counts as done and is reused by
 * later runs. A change to the painting or to a pipeline therefore shows no effect until the cached
 * files are deleted.
 */
#include "support/bench_media.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace velmora::bench {

namespace {

constexpr int kPhotos = 6;
constexpr int kPhotoWidth = 3000;
constexpr int kPhotoHeight = 2000;

QString cacheFolder() {
    const QString folder = QDir::tempPath() + QStringLiteral("/velmora-bench-media");
    if (!QDir().mkpath(folder)) throw std::runtime_error("cannot create " + folder.toStdString());
    return folder;
}

// Gradients give the JPEG something smooth to squeeze, grain keeps it from
// squeezing too well: files of a few megabytes, as from a phone.
QImage paintPhoto(int seed) {
    QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, kPhotoWidth * 0.3, kPhotoHeight);
    // Hues wrap at 360, so seed 5 runs from hue 265 to (265 + 140) % 360 = 45. The picture depends
    // on the seed alone.
    sky.setColorAt(0, QColor::fromHsv((seed * 53) % 360, 120, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 53 + 140) % 360, 200, 90));
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 7; ++i) {
        // Centres fall on tenths of the picture: seed 1 with i = 2 gives x = 3000 * 3 / 10 = 900
        // and y = 2000 * 7 / 10 = 1400, with radius 300 + 90 * 3 = 570.
        const QPointF centre(kPhotoWidth * ((seed * 7 + i * 13) % 10) / 10.0,
                             kPhotoHeight * ((seed * 3 + i * 7) % 10) / 10.0);
        const qreal radius = 300 + 90 * ((seed + i) % 6);
        QRadialGradient blob(centre, radius);
        blob.setColorAt(0, QColor::fromHsv((seed * 31 + i * 47) % 360, 220, 250, 200));
        blob.setColorAt(1, QColor(0, 0, 0, 0));
        p.setBrush(blob);
        p.setPen(Qt::NoPen);
        p.drawEllipse(centre, radius, radius);
    }
    // Painting ends here because the loop below edits the pixels directly; RGB32 stores one 32-bit
    // QRgb per pixel, which makes its cast of the scan line valid.
    p.end();
    // Xorshift generator: a state of zero would stay zero for good, so the start value must not be
    // zero. It is not for the seeds used, 0 to 5.
    uint32_t state = 2463534242u + uint32_t(seed) * 7919u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The low five bits give 0 to 31, so grain runs from -16 to 15. One value goes to all
            // three channels, clamped to a byte: 250 + 15 ends at 255.
            const int grain = int(state & 31) - 16;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + grain, 255), qBound(0, qGreen(c) + grain, 255),
                           qBound(0, qBlue(c) + grain, 255));
        }
    }
    return image;
}

// Runs one pipeline and reports success. No shell is involved: the text is split at spaces, so
// each "!" becomes an argument of its own and no single element may contain a space. A program
// that cannot start, a run past two minutes, a crash and a non-zero exit code all give false,
// which sends encode on to its next candidate.
bool runGst(const QString& pipeline) {
    QProcess gst;
    gst.start(
        QStringLiteral("gst-launch-1.0"),
        QStringList{QStringLiteral("-q")} + pipeline.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    if (!gst.waitForFinished(120000)) {
        gst.kill();
        gst.waitForFinished();
        return false;
    }
    return gst.exitStatus() == QProcess::NormalExit && gst.exitCode() == 0;
}

struct Encoding {
    const char* extension;
    const char* tail;  // encoder, muxer
};

// The first encoding that works makes the file; its path, or nothing.
QString encode(const QString& folder, const QString& name, const QString& source,
               const std::vector<Encoding>& encodings) {
    // All candidates are checked for a finished file before any is run. Where only the last
    // encoder works, its file is found here without launching the earlier ones to fail again. A
    // missing file has size 0.
    for (const Encoding& e : encodings) {
        const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + e.extension;
        if (QFileInfo(path).size() > 0) return path;
    }
    for (const Encoding& e : encodings) {
        const QString path = folder + QLatin1Char('/') + name + QLatin1Char('.') + e.extension;
        const QString partial = path + QStringLiteral(".part");
        const QString pipeline = source + QStringLiteral(" ! ") + QString::fromLatin1(e.tail) +
                                 QStringLiteral(" ! filesink location=") + partial;
        if (runGst(pipeline) && QFileInfo(partial).size() > 0 && QFile::rename(partial, path)) {
            std::printf("made %s\n", qPrintable(QFileInfo(path).fileName()));
            return path;
        }
        // Candidates with the same extension share one .part path, so a failed attempt is cleared
        // before the next begins.
        QFile::remove(partial);
    }
    return {};
}

}  // namespace

// After a hard link both names share the same bytes, so writing into target in place would change
// source too. Neither the link nor QFile::copy replaces an existing file: a target that is already
// there ends in the exception.
void placeFile(const QString& source, const QString& target) {
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return;
    if (!QFile::copy(source, target))
        throw std::runtime_error("cannot place " + target.toStdString());
}

MediaPool preparedMediaPool() {
    const QString folder = cacheFolder();
    MediaPool pool;
    for (int i = 0; i < kPhotos; ++i) {
        const QString path = folder + QStringLiteral("/photo-%1.jpg").arg(i);
        if (QFileInfo(path).size() == 0) {
            const QString partial = path + QStringLiteral(".part");
            // The format is named explicitly because QImage cannot derive it from the .part
            // suffix.
            if (!paintPhoto(i).save(partial, "JPEG", 88) || !QFile::rename(partial, path)) {
                throw std::runtime_error("cannot write " + path.toStdString());
            }
            std::printf("made %s (%lld KB)\n", qPrintable(QFileInfo(path).fileName()),
                        static_cast<long long>(QFileInfo(path).size() / 1024));
        }
        pool.photos << path;
    }

    // Order is preference: the first entry whose elements are installed and work decides the
    // format.
    const std::vector<Encoding> video = {
        {"mp4", "videoconvert ! x264enc speed-preset=ultrafast ! h264parse ! mp4mux"},
        {"mp4", "videoconvert ! openh264enc ! h264parse ! mp4mux"},
        {"webm", "videoconvert ! vp8enc deadline=1 ! webmmux"},
        {"ogv", "videoconvert ! theoraenc ! oggmux"},
    };
    const char* patterns[] = {"ball", "smpte", "pinwheel"};
    for (int i = 0; i < 3; ++i) {
        // 90 frames at 30 per second make a three-second clip. The buffer limit also ends the
        // stream; without it the test source would run until runGst kills it.
        const QString source = QStringLiteral(
                                   "videotestsrc num-buffers=90 pattern=%1 ! "
                                   "video/x-raw,width=1280,height=720,framerate=30/1")
                                   .arg(QLatin1String(patterns[i]));
        const QString path = encode(folder, QStringLiteral("clip-%1").arg(i), source, video);
        // Failing here keeps the lists from coming back empty; fillDiary takes an index modulo
        // their sizes.
        if (path.isEmpty()) throw std::runtime_error("no GStreamer video encoder works");
        pool.videos << path;
    }

    const std::vector<Encoding> audio = {
        {"m4a", "audioconvert ! avenc_aac ! aacparse ! mp4mux"},
        {"m4a", "audioconvert ! voaacenc ! aacparse ! mp4mux"},
        {"ogg", "audioconvert ! vorbisenc ! oggmux"},
        {"wav", "audioconvert ! wavenc"},
    };
    for (int i = 0; i < 2; ++i) {
        const QString source =
            QStringLiteral("audiotestsrc num-buffers=250 wave=sine freq=%1").arg(330 + 110 * i);
        const QString path = encode(folder, QStringLiteral("voice-%1").arg(i), source, audio);
        if (path.isEmpty()) throw std::runtime_error("no GStreamer audio encoder works");
        pool.recordings << path;
    }
    return pool;
}

}  // namespace velmora::bench
