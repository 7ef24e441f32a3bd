/*
 * Makes small media files for the tests: pictures are painted in memory, while video and audio
 * come from a gst-launch-1.0 pipeline run as a child process. The pipeline helpers return nothing
 * when the tool is absent, fails or leaves no output, so a caller can tell a machine without the
 * codecs from a failed check.
 */
#include "media_test_files.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

namespace velmora::test {

QString writeTestImage(const QString& path, QSize size, QColor color, std::optional<QColor> centre) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    if (centre) {
        QPainter p(&image);
        // Half the shorter side: a 600 by 300 picture gets a 150 pixel square starting at (225,
        // 75).
        const int side = qMin(size.width(), size.height()) / 2;
        p.fillRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side), *centre);
    }
    image.save(path, "PNG");
    return path;
}

std::optional<QString> makeTestVideo(const QString& path, const QString& pattern) {
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty()) return std::nullopt;
    QProcess process;
    // Thirty frames at 30 a second give one second. The frame limit also ends the stream by
    // itself, which mp4mux needs in order to finish the file. No shell is involved, so each "!" is
    // an argument of its own.
    process.start(gst, {QStringLiteral("-q"), QStringLiteral("videotestsrc"), QStringLiteral("num-buffers=30"),
                        QStringLiteral("pattern=") + pattern, QStringLiteral("!"),
                        QStringLiteral("video/x-raw,width=160,height=120,framerate=30/1"), QStringLiteral("!"),
                        QStringLiteral("x264enc"), QStringLiteral("!"), QStringLiteral("mp4mux"), QStringLiteral("!"),
                        QStringLiteral("filesink"), QStringLiteral("location=") + path});
    // Blocks for up to 30 seconds. waitForFinished is also false when the process could not start.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    if (QFileInfo(path).size() <= 0) return std::nullopt;
    return path;
}

std::optional<QString> makeTestAudio(const QString& path) {
    const QString gst = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (gst.isEmpty()) return std::nullopt;
    QProcess process;
    // Ten buffers of 2205 samples are 22050 samples, one second at this rate.
    process.start(gst, {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("num-buffers=10"),
                        QStringLiteral("samplesperbuffer=2205"), QStringLiteral("!"),
                        QStringLiteral("audio/x-raw,rate=22050,channels=1"), QStringLiteral("!"),
                        QStringLiteral("wavenc"), QStringLiteral("!"), QStringLiteral("filesink"),
                        QStringLiteral("location=") + path});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return std::nullopt;
    if (QFileInfo(path).size() <= 0) return std::nullopt;
    return path;
}

}  // namespace velmora::test
