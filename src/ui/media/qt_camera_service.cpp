/*
 * Lists the cameras, opens one by its id and drives its preview, still pictures and video
 * recording. A controller builds its capture objects under one engine object without a parent, and
 * gathers their signals into stateChanged(). Its coroutines start an operation, wait until their
 * condition holds or time runs out, then test the state again and throw a CameraException when the
 * result is not there. initialize() comes first, and prepareForVideoRecording() goes before
 * startVideoRecording() when sound is wanted. release() ends it all, leaving a running recording
 * to finish on the engine alone.
 */
#include "ui/media/qt_camera_service.h"

#include "ui/media/camera_wait.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QCamera>
#include <QFile>
#include <QFileInfo>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

namespace velmora {

namespace {

constexpr std::chrono::milliseconds kStartTimeout{10'000};
constexpr std::chrono::milliseconds kCaptureTimeout{10'000};
constexpr std::chrono::milliseconds kRecordStartTimeout{5'000};
constexpr std::chrono::milliseconds kRecordStopTimeout{15'000};
// The preview is converted at most this often.
constexpr qint64 kPreviewIntervalMs = 33;

QString cameraErrorCode(const QString& text) {
    // The first letter is left out so that both "Permission" and "permission" match in this
    // case-sensitive search.
    return text.contains(QLatin1String("ermission")) ? QStringLiteral("CameraAccessDenied")
                                                     : QStringLiteral("CameraError");
}

// Qt appends the container's suffix to a location that lacks it; the file
// belongs where the caller asked for it.
void moveIntoPlace(const QString& actual, const QString& path) {
    if (actual.isEmpty() || actual == path || !QFileInfo::exists(actual)) return;
    // QFile::rename() does not overwrite, so an older file at path has to go first.
    QFile::remove(path);
    QFile::rename(actual, path);
}

}  // namespace

// Picks the largest format within 1920x1080 and, among equal sizes, the highest frame rate. From
// 1280x720 at 60, 1920x1080 at 30 and 3840x2160 at 30 it takes the second: the third is too wide,
// and area counts before rate. The result is null when nothing fits.
QCameraFormat QtCameraService::highPresetFormat(const QList<QCameraFormat>& formats) {
    QCameraFormat best;
    auto area = [](const QCameraFormat& f) {
        return qint64(f.resolution().width()) * f.resolution().height();
    };
    for (const QCameraFormat& format : formats) {
        const QSize size = format.resolution();
        // Width and height are limited separately, so an upright 1080x1920 is passed over although
        // its area would fit.
        if (size.width() > 1920 || size.height() > 1080 || size.isEmpty()) continue;
        if (best.isNull() || area(format) > area(best) ||
            (area(format) == area(best) && format.maxFrameRate() > best.maxFrameRate())) {
            best = format;
        }
    }
    return best;
}

QCoro::Task<QList<CameraDescription>> QtCameraService::availableCameras() {
    QList<CameraDescription> cameras;
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        cameras << CameraDescription{QString::fromUtf8(device.id()), device.description()};
    }
    co_return cameras;
}

// The devices are listed anew because the camera may have been unplugged since availableCameras().
// The id must be converted just as it is there, or the comparison fails. The preset has no effect:
// the controller uses highPresetFormat() for every camera.
std::unique_ptr<CameraController> QtCameraService::createController(const CameraDescription& camera,
                                                                    CameraResolutionPreset) {
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (QString::fromUtf8(device.id()) == camera.id) {
            return std::make_unique<QtCameraController>(device);
        }
    }
    throw CameraException(QStringLiteral("CameraNotFound"),
                          QStringLiteral("The camera %1 is no longer connected").arg(camera.name));
}

QtCameraController::QtCameraController(const QCameraDevice& device) : m_device(device) {
    // Owns all the capture objects and has no parent itself, so that it can outlive the controller
    // while release() lets a recording finish.
    m_engine = new QObject;
    m_session = new QMediaCaptureSession(m_engine);
    m_camera = new QCamera(device, m_engine);
    m_imageCapture = new QImageCapture(m_engine);
    m_recorder = new QMediaRecorder(m_engine);
    m_sink = new QVideoSink(m_engine);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_imageCapture);
    m_session->setRecorder(m_recorder);
    m_session->setVideoSink(m_sink);

    const QCameraFormat format = QtCameraService::highPresetFormat(device.videoFormats());
    // Camera, pictures and video share one resolution. Without a fitting format Qt's own choices
    // stay in force.
    if (!format.isNull()) {
        m_camera->setCameraFormat(format);
        m_imageCapture->setResolution(format.resolution());
        m_recorder->setVideoResolution(format.resolution());
        m_recorder->setVideoFrameRate(format.maxFrameRate());
    }
    m_imageCapture->setFileFormat(QImageCapture::JPEG);
    m_imageCapture->setQuality(QImageCapture::VeryHighQuality);
    QMediaFormat media(QMediaFormat::MPEG4);
    media.setVideoCodec(QMediaFormat::VideoCodec::H264);
    media.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(media);
    m_recorder->setQuality(QMediaRecorder::HighQuality);

    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString& text) {
        // The first error is kept, as later ones are often only its consequences. An empty text is
        // replaced so that the thrown exception still has a message.
        if (!m_cameraError) m_cameraError = text.isEmpty() ? QStringLiteral("camera error") : text;
        Q_EMIT stateChanged();
    });
    connect(m_camera, &QCamera::activeChanged, this, &CameraController::stateChanged);
    connect(m_imageCapture, &QImageCapture::readyForCaptureChanged, this,
            &CameraController::stateChanged);
    connect(m_recorder, &QMediaRecorder::recorderStateChanged, this,
            &CameraController::stateChanged);
    connect(m_recorder, &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error, const QString& text) {
                if (!m_recorderError)
                    m_recorderError = text.isEmpty() ? QStringLiteral("recorder error") : text;
                Q_EMIT stateChanged();
            });
    connect(m_recorder, &QMediaRecorder::durationChanged, this, [this](qint64 ms) {
        // The first duration above zero is the sign that data really reaches the recording;
        // startVideoRecording() waits for it and clears the flag for each new file.
        if (ms <= 0 || m_recordingFlows) return;
        m_recordingFlows = true;
        Q_EMIT stateChanged();
    });
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // With frames 16 ms apart, those at 16 and 32 ms after a converted one are dropped and the
        // one at 48 ms is converted.
        if (m_sinceFrame.isValid() && m_sinceFrame.elapsed() < kPreviewIntervalMs) return;
        m_sinceFrame.start();
        QImage image = frame.toImage();
        // The previous preview stays when a frame cannot be converted. The timer has been
        // restarted already, so the next try also waits out the interval.
        if (image.isNull()) return;
        m_frame = std::move(image);
        Q_EMIT previewChanged();
    });
}

QtCameraController::~QtCameraController() {
    // The engine has no parent to delete it, so a controller destroyed without an earlier
    // release() must still go through it.
    release();
}

// Called at the start of an operation and again after some waits, since release() can run while a
// coroutine is suspended.
void QtCameraController::ensureUsable() const {
    if (m_released || !m_engine) {
        throw CameraException(QStringLiteral("CameraReleased"),
                              QStringLiteral("The camera was closed"));
    }
}

bool QtCameraController::isInitialized() const {
    return !m_released && m_camera && m_camera->isActive();
}

bool QtCameraController::isRecordingVideo() const {
    // Anything but the stopped state counts, so a paused recording and one whose file is still
    // being closed are included.
    return !m_released && m_recorder && m_recorder->recorderState() != QMediaRecorder::StoppedState;
}

QCoro::Task<void> QtCameraController::initialize() {
    ensureUsable();
    // An error left from an earlier try would otherwise end the wait at once and fail this one.
    m_cameraError.reset();
    m_camera->start();
    QPointer<QtCameraController> self(this);
    auto waiting = waitForCondition(
        this, &CameraController::stateChanged,
        [self] {
            // The order matters: self is tested before any member is read, and m_released before
            // the camera is touched.
            return !self || self->m_released || self->m_cameraError || self->m_camera->isActive();
        },
        kStartTimeout);
    co_await std::move(waiting);
    // The controller may have been destroyed during the wait, so no member may be used before this
    // test.
    if (!self) throw CameraException(QStringLiteral("CameraReleased"), QString());
    ensureUsable();
    if (m_cameraError) throw CameraException(cameraErrorCode(*m_cameraError), *m_cameraError);
    if (!m_camera->isActive()) {
        throw CameraException(QStringLiteral("CameraTimeout"),
                              QStringLiteral("The camera did not start in time"));
    }
}

QCoro::Task<QString> QtCameraController::takePicture(QString path) {
    ensureUsable();
    QPointer<QtCameraController> self(this);
    // Set for both waits below and cleared on success and failure alike, before any exception is
    // thrown. Each wait has its own limit of 10 s, so a picture can take up to about 20 s.
    m_takingPicture = true;
    Q_EMIT stateChanged();
    std::optional<QString> saved;
    std::optional<QString> error;
    int id = -1;
    QPointer<QImageCapture> capture = m_imageCapture;
    auto ready = waitForCondition(
        this, &CameraController::stateChanged,
        [capture] { return !capture || capture->isReadyForCapture(); }, kCaptureTimeout);
    co_await std::move(ready);
    if (capture && capture->isReadyForCapture()) {
        // An explicit path with its .jpg suffix: without one Qt writes into
        // the user's Pictures folder.
        connect(capture, &QImageCapture::imageSaved, this, [&](int which, const QString& file) {
            // Only the picture with the id returned by captureToFile() counts; a save reported for
            // another capture does not end this one.
            if (which == id) saved = file;
            Q_EMIT stateChanged();
        });
        connect(capture, &QImageCapture::errorOccurred, this,
                [&](int which, QImageCapture::Error, const QString& text) {
                    // An id of -1 is accepted too, so that an error tied to no particular capture
                    // also ends the wait.
                    if (which == id || which == -1)
                        error = text.isEmpty() ? QStringLiteral("capture error") : text;
                    Q_EMIT stateChanged();
                });
        id = capture->captureToFile(path);
        auto done = waitForCondition(
            this, &CameraController::stateChanged,
            [&saved, &error, capture] { return saved || error || !capture; }, kCaptureTimeout);
        co_await std::move(done);
        if (capture && self) {
            // The two handlers refer to local variables of this coroutine and must be gone before
            // it returns. This call drops every connection from the capture object to the
            // controller, including the one for readiness made in the constructor, which is why
            // that one is made again.
            disconnect(capture, nullptr, this, nullptr);
            connect(capture, &QImageCapture::readyForCaptureChanged, this,
                    &CameraController::stateChanged);
        }
    } else {
        error = QStringLiteral("The camera is not ready to take a picture");
    }
    if (self) {
        m_takingPicture = false;
        Q_EMIT stateChanged();
    }
    // A saved file decides the outcome, even if an error was noted as well. Otherwise whatever was
    // left at path is removed, and the message is either Qt's error or the timeout text.
    if (!saved) {
        QFile::remove(path);
        throw CameraException(QStringLiteral("CaptureFailed"),
                              error.value_or(QStringLiteral("The picture was not taken in time")));
    }
    // Qt may have saved under another name; after the move the caller finds the picture at the
    // path it asked for.
    moveIntoPlace(*saved, path);
    co_return path;
}

QCoro::Task<void> QtCameraController::prepareForVideoRecording() {
    ensureUsable();
    // The input is created once and reused by later recordings. With no sound input m_audio stays
    // null, the video is recorded without sound, and the next call looks for an input again.
    if (!m_audio) {
        // Qt keeps the input it saw first; the sound server's default is
        // chosen explicitly.
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        if (!input.isNull()) {
            m_audio = new QAudioInput(input, m_engine);
            m_session->setAudioInput(m_audio);
        }
    }
    co_return;
}

QCoro::Task<void> QtCameraController::startVideoRecording(QString path) {
    ensureUsable();
    if (isRecordingVideo())
        throw CameraException(QStringLiteral("AlreadyRecording"),
                              QStringLiteral("A recording is already running"));
    // Both are cleared before record(), so that nothing reported from inside that call is lost.
    m_recorderError.reset();
    m_recordingFlows = false;
    m_recordingPath = path;
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_recorder->record();
    QPointer<QtCameraController> self(this);
    auto waiting = waitForCondition(
        this, &CameraController::stateChanged,
        [self] {
            // A recorder that has fallen back to stopped will not deliver anything more, so the
            // wait ends without using up its time.
            return !self || self->m_released || self->m_recorderError || self->m_recordingFlows ||
                   self->m_recorder->recorderState() == QMediaRecorder::StoppedState;
        },
        kRecordStartTimeout);
    co_await std::move(waiting);
    if (!self) throw CameraException(QStringLiteral("CameraReleased"), QString());
    ensureUsable();
    // Both are needed: if the duration has reached 40 ms but an error has come as well, the start
    // still counts as failed.
    if (!m_recorderError && m_recordingFlows) co_return;
    const QString actual = m_recorder->actualLocation().toLocalFile();
    m_recorder->stop();
    QFile::remove(path);
    // Qt may have added a suffix, so for a path "clip" the file can be "clip.mp4"; both names are
    // removed.
    if (!actual.isEmpty()) QFile::remove(actual);
    throw CameraException(QStringLiteral("RecordingFailed"),
                          m_recorderError.value_or(QStringLiteral("The recording did not start")));
}

QCoro::Task<QString> QtCameraController::stopVideoRecording() {
    ensureUsable();
    if (!isRecordingVideo())
        throw CameraException(QStringLiteral("NotRecording"),
                              QStringLiteral("No recording is running"));
    const QString path = m_recordingPath;
    m_recorder->stop();
    QPointer<QtCameraController> self(this);
    QPointer<QMediaRecorder> recorder = m_recorder;
    // The index of an MPEG-4 file is written last: the file is complete only
    // once the recorder says it has stopped.
    auto waiting = waitForCondition(
        this, &CameraController::stateChanged,
        [recorder] {
            return !recorder || recorder->recorderState() == QMediaRecorder::StoppedState;
        },
        kRecordStopTimeout);
    co_await std::move(waiting);
    if (!self || !recorder) throw CameraException(QStringLiteral("CameraReleased"), QString());
    if (recorder->recorderState() != QMediaRecorder::StoppedState) {
        throw CameraException(QStringLiteral("RecordingFailed"),
                              QStringLiteral("The video could not be finished in time"));
    }
    const QString actual = recorder->actualLocation().toLocalFile();
    // An error noted at any time since the start spoils the recording, even if the recorder
    // stopped in good time.
    if (m_recorderError) {
        QFile::remove(path);
        if (!actual.isEmpty()) QFile::remove(actual);
        throw CameraException(QStringLiteral("RecordingFailed"), *m_recorderError);
    }
    moveIntoPlace(actual, path);
    // The size is 0 for a missing file as well as for an empty one, so both end here.
    if (QFileInfo(path).size() <= 0) {
        throw CameraException(QStringLiteral("RecordingFailed"),
                              QStringLiteral("Nothing was recorded"));
    }
    co_return path;
}

void QtCameraController::release() {
    if (m_released) return;
    // Set first, so that a second call does nothing and code that runs during the shutdown already
    // finds the controller closed.
    m_released = true;
    QObject* engine = m_engine.data();
    if (!engine) return;
    // From here on the capture objects no longer report to the controller, which may be in the
    // middle of its destruction.
    disconnect(m_camera, nullptr, this, nullptr);
    disconnect(m_imageCapture, nullptr, this, nullptr);
    disconnect(m_recorder, nullptr, this, nullptr);
    disconnect(m_sink, nullptr, this, nullptr);
    m_engine = nullptr;
    if (m_recorder->recorderState() != QMediaRecorder::StoppedState) {
        // Deleting a recorder that is still finishing would spin an event loop
        // inside Qt; the file is finished in the background and kept.
        const QString path = m_recordingPath;
        QMediaRecorder* recorder = m_recorder;
        // The engine is the context and the handler holds only copies, because the controller may
        // be gone by the time the file is closed. The connection is made before stop() so that a
        // state change during that call is not missed.
        connect(recorder, &QMediaRecorder::recorderStateChanged, engine,
                [engine, recorder, path](QMediaRecorder::RecorderState state) {
                    if (state != QMediaRecorder::StoppedState) return;
                    moveIntoPlace(recorder->actualLocation().toLocalFile(), path);
                    engine->deleteLater();
                });
        recorder->stop();
        m_camera->stop();
    } else {
        m_camera->stop();
        engine->deleteLater();
    }
    // Wakes initialize() and startVideoRecording() if they are waiting; they find m_released set
    // and throw CameraReleased.
    Q_EMIT stateChanged();
}

}  // namespace velmora
