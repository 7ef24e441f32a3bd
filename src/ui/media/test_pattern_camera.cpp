/*
 * Paints a synthetic camera picture on a timer and serves the preview, stills and video from that
 * one frame. initialize() starts the clock and the timer; tick() then repaints m_frame, tops up a
 * running encoder through feedRecorder() and announces the preview. A still is encoded on a pool
 * thread from a copy of the frame, while a video is raw frames piped into a child process that
 * ends its file when the pipe closes. The coroutines may outlive the controller, so after a wait
 * they check a QPointer or use locals only. Once released, a controller cannot be initialised
 * again.
 */
#include "ui/media/test_pattern_camera.h"

#include "core/container/pool_job.h"
#include "ui/media/camera_wait.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorofuture.h>

#include <cmath>

namespace velmora {

namespace {

constexpr std::chrono::milliseconds kRecorderStartTimeout{10'000};
// Stopping covers more than starting: the encoder has to read the pictures still queued and write
// the index before it exits.
constexpr std::chrono::milliseconds kRecorderStopTimeout{20'000};

// Empty when the program is not on the PATH. The search is repeated on each call, so no stale path
// is kept.
QString gstLaunch() {
    return QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
}

[[noreturn]] void recorderFailure(const QString& text) {
    throw CameraException(QStringLiteral("RecorderFailed"), text);
}

}  // namespace

QCoro::Task<QList<CameraDescription>> TestPatternCameraService::availableCameras() {
    QList<CameraDescription> cameras;
    for (int i = 0; i < m_count; ++i) {
        // createController() reads the number at the end of the id, so the two must keep the same
        // format.
        cameras << CameraDescription{QStringLiteral("test-pattern-%1").arg(i + 1),
                                     QStringLiteral("Test pattern %1").arg(i + 1)};
    }
    co_return cameras;
}

std::unique_ptr<CameraController> TestPatternCameraService::createController(
    const CameraDescription& camera, CameraResolutionPreset) {
    // "test-pattern-2" gives 2 and so variant 1; an id without a number at the end gives 0, which
    // the clamp below keeps at variant 0.
    const int variant = camera.id.section(QLatin1Char('-'), -1).toInt();
    return std::make_unique<TestPatternCameraController>(camera, qMax(0, variant - 1));
}

TestPatternCameraController::TestPatternCameraController(CameraDescription camera, int variant)
    : m_camera(std::move(camera)), m_variant(variant), m_timer(new QTimer(this)) {
    // Integer division makes this 66 ms, a little under a fifteenth of a second; feedRecorder()
    // counts by elapsed time, so the video's pace does not depend on it.
    m_timer->setInterval(1000 / frameRate);
    connect(m_timer, &QTimer::timeout, this, &TestPatternCameraController::tick);
}

TestPatternCameraController::~TestPatternCameraController() {
    release();
}

// The bars and the ball depend only on the arguments, but the clock text is the wall time, so
// equal arguments still give different pictures.
QImage TestPatternCameraController::paintFrame(const QString& name, int variant, qint64 elapsedMs) {
    const QSize size = frameSize();
    QImage image(size, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor bars[] = {QColor(192, 192, 192), QColor(192, 192, 0), QColor(0, 192, 192),
                                  QColor(0, 192, 0),     QColor(192, 0, 192), QColor(192, 0, 0),
                                  QColor(0, 0, 192)};
    const int count = int(std::size(bars));
    const qreal barWidth = qreal(size.width()) / count;
    // The bars slide one bar width every two seconds.
    const qreal shift = std::fmod(elapsedMs / 2000.0, 1.0) * barWidth;
    // At 960×540 the bars take 360 rows, the grey ramp 45 and the text band the remaining 135.
    const int barHeight = size.height() * 2 / 3;
    // Starting at -1 fills the gap that the shift opens at the left edge.
    for (int i = -1; i <= count; ++i) {
        // The second "+ count" keeps the index from going negative: for i = -1 and variant 0, -1 %
        // 7 is -1, which becomes 6. Each variant starts three colours further on.
        const int colour = ((i + variant * 3) % count + count) % count;
        p.fillRect(QRectF(i * barWidth + shift, 0, barWidth + 1, barHeight), bars[colour]);
    }
    QLinearGradient ramp(0, 0, size.width(), 0);
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, barHeight, size.width(), size.height() / 12), ramp);
    const QRect band(0, barHeight + size.height() / 12, size.width(),
                     size.height() - barHeight - size.height() / 12);
    p.fillRect(band, QColor(16, 16, 20));
    // A ball going round, so stills taken a moment apart differ.
    const qreal angle = elapsedMs / 1000.0 * 1.7;
    // The centre moves 320 pixels sideways and 120 up and down around (480, 180), so with its
    // radius of 26 the ball stays within the bars.
    const QPointF centre(size.width() / 2 + std::cos(angle) * size.width() / 3,
                         barHeight / 2 + std::sin(angle) * barHeight / 3);
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 26, 26);

    QFont font;
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(band.height() * 2 / 5);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    const QString clock = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    p.drawText(band.adjusted(28, 0, -28, 0), Qt::AlignLeft | Qt::AlignVCenter, clock);
    font.setPixelSize(band.height() / 5);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 190));
    p.drawText(band.adjusted(28, 0, -28, 0), Qt::AlignRight | Qt::AlignVCenter, name);
    return image;
}

QCoro::Task<void> TestPatternCameraController::initialize() {
    if (m_released) throw CameraException(QStringLiteral("CameraReleased"), QString());
    m_clock.start();
    // Painted at once, so a preview exists before the first timeout.
    m_frame = paintFrame(m_camera.name, m_variant, 0);
    m_timer->start();
    m_initialized = true;
    Q_EMIT stateChanged();
    co_return;
}

// The repaint comes first, so the recorder and the preview both get the new picture.
void TestPatternCameraController::tick() {
    m_frame = paintFrame(m_camera.name, m_variant, m_clock.elapsed());
    feedRecorder();
    Q_EMIT previewChanged();
}

QCoro::Task<QString> TestPatternCameraController::takePicture(QString path) {
    if (!m_initialized || m_released) {
        throw CameraException(QStringLiteral("CameraNotReady"),
                              QStringLiteral("The camera is not ready"));
    }
    m_takingPicture = true;
    Q_EMIT stateChanged();
    // The conversion drops the alpha channel, which JPEG cannot store, and gives the job a picture
    // of its own that later ticks do not change.
    const QImage picture = m_frame.convertToFormat(QImage::Format_RGB32);
    QPointer<TestPatternCameraController> self(this);
    std::function<QString()> job = [picture, path]() {
        QImageWriter writer(path, "jpeg");
        writer.setQuality(92);
        if (!writer.write(picture)) {
            // A failed write can leave a partial file behind.
            QFile::remove(path);
            throw CameraException(QStringLiteral("CaptureFailed"), writer.errorString());
        }
        return path;
    };
    auto writing = runOnPool<QString>(std::move(job));
    // The failure is held back so that the state is reset on both outcomes before it reaches the
    // caller.
    std::exception_ptr failure;
    QString written;
    try {
        written = co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may have been destroyed while the file was being written; its members are
    // touched only if it still exists.
    if (self) {
        m_takingPicture = false;
        Q_EMIT stateChanged();
    }
    if (failure) std::rethrow_exception(failure);
    co_return written;
}

// Only checks that the encoder can be found; nothing is started or reserved, and
// startVideoRecording() looks it up again.
QCoro::Task<void> TestPatternCameraController::prepareForVideoRecording() {
    if (gstLaunch().isEmpty()) {
        throw CameraException(QStringLiteral("RecorderUnavailable"),
                              QStringLiteral("gst-launch-1.0 is not installed"));
    }
    co_return;
}

QCoro::Task<void> TestPatternCameraController::startVideoRecording(QString path) {
    if (!m_initialized || m_released || m_recorder) {
        throw CameraException(QStringLiteral("CameraNotReady"),
                              QStringLiteral("The camera is not ready"));
    }
    const QString program = gstLaunch();
    if (program.isEmpty()) recorderFailure(QStringLiteral("gst-launch-1.0 is not installed"));
    const QSize size = frameSize();
    // Raw BGRA pictures on standard input, H.264 in an MPEG-4 file; closing
    // the input ends the stream and the muxer then writes its index.
    const QStringList arguments = {QStringLiteral("-q"),
                                   QStringLiteral("fdsrc"),
                                   QStringLiteral("fd=0"),
                                   QStringLiteral("!"),
                                   QStringLiteral("rawvideoparse"),
                                   QStringLiteral("width=%1").arg(size.width()),
                                   QStringLiteral("height=%1").arg(size.height()),
                                   QStringLiteral("format=bgra"),
                                   QStringLiteral("framerate=%1/1").arg(frameRate),
                                   QStringLiteral("!"),
                                   QStringLiteral("videoconvert"),
                                   QStringLiteral("!"),
                                   QStringLiteral("video/x-raw,format=I420"),
                                   QStringLiteral("!"),
                                   QStringLiteral("x264enc"),
                                   QStringLiteral("speed-preset=ultrafast"),
                                   QStringLiteral("tune=zerolatency"),
                                   QStringLiteral("!"),
                                   QStringLiteral("mp4mux"),
                                   QStringLiteral("!"),
                                   QStringLiteral("filesink"),
                                   QStringLiteral("location=") + path};
    QFile::remove(path);
    // Has no parent, so that it can outlive the controller and finish its file; each way out of
    // here must therefore arrange its deletion or hand it to m_recorder.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    QPointer<QProcess> guard(process);
    QPointer<TestPatternCameraController> self(this);
    // Leaving the Starting state means either running or failed, so the state is examined again
    // after the wait.
    auto starting = waitForCondition(
        process, &QProcess::stateChanged,
        [guard] { return !guard || guard->state() != QProcess::Starting; }, kRecorderStartTimeout);
    co_await std::move(starting);
    if (!guard || guard->state() != QProcess::Running) {
        if (guard) guard->deleteLater();
        QFile::remove(path);
        recorderFailure(QStringLiteral("The video encoder did not start"));
    }
    // release() cannot see a process that is not yet in m_recorder, so one released during the
    // wait is wound down here.
    if (!self || m_released) {
        process->closeWriteChannel();
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        throw CameraException(QStringLiteral("CameraReleased"), QString());
    }
    m_recorder = process;
    m_recordingPath = path;
    m_framesWritten = 0;
    m_recordingClock.start();
    // Writes the first picture now instead of at the next tick.
    feedRecorder();
    Q_EMIT stateChanged();
}

// Called from tick(), at the start of a recording and just before it stops.
void TestPatternCameraController::feedRecorder() {
    if (!m_recorder) return;
    // As many pictures as the elapsed time asks for, so the video lasts as
    // long as the recording even when the timer lags.
    const qint64 due = m_recordingClock.elapsed() * frameRate / 1000 + 1;
    // After 0 ms one picture is due, after 1000 ms sixteen; a late tick repeats the current
    // picture until the count is met. The bytes are copied as they lie in memory: ARGB32 on a
    // little-endian machine is the B, G, R, A order the encoder was told to expect, and 960 × 4
    // bytes per row needs no padding.
    const QByteArray frame(reinterpret_cast<const char*>(m_frame.constBits()),
                           qsizetype(m_frame.sizeInBytes()));
    while (m_framesWritten < due) {
        m_recorder->write(frame);
        ++m_framesWritten;
    }
}

QCoro::Task<QString> TestPatternCameraController::stopVideoRecording() {
    if (!m_recorder) {
        throw CameraException(QStringLiteral("NotRecording"),
                              QStringLiteral("No recording is running"));
    }
    // Fills in the time since the last tick before the input closes.
    feedRecorder();
    QPointer<QProcess> process = m_recorder;
    const QString path = m_recordingPath;
    // Cleared before the wait, so ticks stop feeding the process and a second stop throws. From
    // the wait on only locals are used, so the controller may go away meanwhile.
    m_recorder = nullptr;
    m_recordingPath.clear();
    process->closeWriteChannel();
    Q_EMIT stateChanged();
    auto finishing = waitForCondition(
        process.data(), &QProcess::stateChanged,
        [process] { return !process || process->state() == QProcess::NotRunning; },
        kRecorderStopTimeout);
    co_await std::move(finishing);
    if (!process || process->state() != QProcess::NotRunning) {
        if (process) {
            process->kill();
            process->deleteLater();
        }
        QFile::remove(path);
        recorderFailure(QStringLiteral("The video could not be finished in time"));
    }
    // A normal exit with code 0 is not enough by itself; the file must also have content, or it is
    // removed.
    const bool clean = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    process->deleteLater();
    if (!clean || QFileInfo(path).size() <= 0) {
        QFile::remove(path);
        recorderFailure(QStringLiteral("The video encoder failed"));
    }
    co_return path;
}

// Does not wait for the encoder. The destructor calls this too, so a repeated call returns at once
// and emits nothing.
void TestPatternCameraController::release() {
    if (m_released) return;
    m_released = true;
    m_initialized = false;
    m_timer->stop();
    if (QProcess* process = m_recorder.data()) {
        // The file is finished in the background and kept.
        m_recorder = nullptr;
        process->closeWriteChannel();
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    Q_EMIT stateChanged();
}

}  // namespace velmora
