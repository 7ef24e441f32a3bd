/*
 * Fetches one picture from a video by running a separate process, and holds both ends of that
 * exchange. In the calling program, grab() starts the executable found by programPath() and turns
 * its output into a call of done. In the child, runHelper() sets up an event loop in which
 * grabAndPrint() opens the video, scales the picture and prints it. The two sides share a small
 * protocol: a PNG on stdout with exit code 0, or a text on stderr with another code. Nothing else
 * may be written to stdout, since the parent decodes all of it as the picture.
 */
#include "ui/media/video_frame_helper.h"

#include "core/platform/background_priority.h"
#include "ui/media/video_player.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace velmora {
namespace {

constexpr int kHelperTimeoutMs = 30000;
const char* const kProgramName = "velmora-video-frame";

// Directories often carry the execute bit too, hence the test for a plain file.
bool isRunnable(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// exitCode points to a local of runHelper(), which stays valid because that function sits in its
// event loop until the exit() at the end here.
QCoro::Task<void> grabAndPrint(QString path, int maxEdge, int* exitCode) {
    QImage frame;
    QString error;
    {
        // The inner scope destroys the player before the encoding; the image lives on outside it.
        std::unique_ptr<VideoPlayer> player = createVideoPlayer();
        try {
            co_await player->open(path);
            frame = player->currentFrame();
            if (frame.isNull()) error = QStringLiteral("no video picture");
        } catch (const std::exception& e) {
            error = QString::fromStdString(e.what());
        }
    }
    // Only shrinks: with maxEdge 256, 1920×1080 becomes 256×144, while a 200×100 picture is left
    // as it is.
    if (!frame.isNull() && (frame.width() > maxEdge || frame.height() > maxEdge))
        frame = frame.scaled(maxEdge, maxEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (frame.isNull() || !frame.save(&buffer, "PNG")) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(error.isEmpty() ? QStringLiteral("cannot encode") : error));
        *exitCode = 1;
    } else {
        std::fwrite(png.constData(), 1, size_t(png.size()), stdout);
        std::fflush(stdout);
        *exitCode = 0;
    }
    QCoreApplication::exit(*exitCode);
}

}  // namespace

QString VideoFrameHelper::programPath() {
    const QString configured = qEnvironmentVariable("VELMORA_VIDEO_FRAME_HELPER");
    if (configured == QLatin1String("none")) return {};
    // A configured path that cannot be run gives no helper at all; the search does not go on to
    // the other places.
    if (!configured.isEmpty()) return isRunnable(configured) ? configured : QString();
    const QString beside =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kProgramName);
    if (isRunnable(beside)) return beside;
#ifdef VELMORA_VIDEO_FRAME_BUILD_PATH
    // Programs of the build tree (tests, benchmarks) use the one built beside them.
    if (isRunnable(QStringLiteral(VELMORA_VIDEO_FRAME_BUILD_PATH)))
        return QStringLiteral(VELMORA_VIDEO_FRAME_BUILD_PATH);
#endif
    return {};
}

void VideoFrameHelper::grab(const QString& path, int maxEdge, QObject* owner, Done done) {
    auto* process = new QProcess(owner);
    // Shared, because each connection below holds its own copy of finish; together they call done
    // at most once.
    auto finished = std::make_shared<bool>(false);
    auto finish = [process, finished, done = std::move(done)](QImage frame, QString error) {
        if (*finished) return;
        *finished = true;
        process->deleteLater();
        done(std::move(frame), std::move(error));
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, finish](int code, QProcess::ExitStatus status) {
                         QImage frame;
                         // After a crash or the kill at the time limit stdout may hold half a
                         // picture, so it is read only after a normal exit.
                         if (status == QProcess::NormalExit && code == 0)
                             frame.loadFromData(process->readAllStandardOutput(), "PNG");
                         // What the helper wrote to stderr is passed on even beside a good
                         // picture, so success shows in the frame and not in an empty error.
                         QString error =
                             QString::fromUtf8(process->readAllStandardError()).trimmed();
                         if (frame.isNull() && error.isEmpty())
                             error = QStringLiteral("no video picture");
                         finish(std::move(frame), std::move(error));
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, finish](QProcess::ProcessError error) {
                         // A crash or a timeout also ends in finished(); a failed start does not.
                         if (error == QProcess::FailedToStart) finish({}, process->errorString());
                     });
    // The process is the timer's context, so the timer does nothing once the process object is
    // deleted.
    QTimer::singleShot(kHelperTimeoutMs, process, [process] { process->kill(); });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    // The helper, loading included, runs behind the program's own painting;
    // the engine's threads inherit it.
    process->setChildProcessModifier([] { lowerThisThreadPriority(); });
    process->start(programPath(), {path, QString::number(maxEdge)});
}

int VideoFrameHelper::runHelper(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s VIDEO MAX_EDGE\n", kProgramName);
        return 2;
    }
    // It shows nothing, and plays through the same engine as the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A backend already chosen in the environment is kept. Both variables must be set before Qt
    // reads them, the platform one when the application object is built.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QGuiApplication app(argc, argv);
    const QString path = QFile::decodeName(argv[1]);
    // Text that is no number parses as 0 and so becomes 16.
    const int maxEdge = qMax(16, QByteArray(argv[2]).toInt());
    int exitCode = 1;
    // Deferred until the event loop runs, because exit() has no effect on a loop that has not
    // started.
    QTimer::singleShot(0, &app, [&] { grabAndPrint(path, maxEdge, &exitCode); });
    QGuiApplication::exec();
    // The frame is out: the engine's slow teardown (its threads, its plugins)
    // would only keep the program waiting.
    std::fflush(stdout);
    // _Exit() does not flush the C streams, so both are flushed by hand; it also means this path
    // never returns to the caller.
    std::fflush(stderr);
    std::_Exit(exitCode);
}

}  // namespace velmora
