#include "ui/media/qt_audio_recorder.h"

#include "core/platform/method_channel.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QFile>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorosignal.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace velmora {

namespace {

int g_closingEngines = 0;

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

void removeRecordingFiles(const QString& path, const QString& actual) {
    QFile::remove(path);
    if (!actual.isEmpty() && actual != path) QFile::remove(actual);
}

// Qt appends the container's own suffix to a location that lacks it; the
// file belongs where the caller asked for it.
void moveIntoPlace(const QString& actual, const QString& path) {
    if (actual.isEmpty() || actual == path || !QFileInfo::exists(actual)) return;
    QFile::remove(path);
    QFile::rename(actual, path);
}

// Wakes one waiting coroutine once: when settle() is called or when the
// deadline passes (the coroutine then looks at the engine's state itself). The wake is queued, so
// the coroutine has always begun to wait by then, and it never runs inside an emission of the
// engine.
class RecorderWait : public QObject {
    Q_OBJECT
public:
    explicit RecorderWait(std::chrono::milliseconds timeout) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &RecorderWait::settle);
        m_deadline.start(timeout);
    }

    void settle() {
        if (m_settled) return;
        m_settled = true;
        m_deadline.stop();
        QMetaObject::invokeMethod(this, &RecorderWait::woken, Qt::QueuedConnection);
    }

Q_SIGNALS:
    void woken();

private:
    QTimer m_deadline;
    bool m_settled = false;
};

}  // namespace

// One recording: the capture session, the explicitly chosen input and the
// recorder, made afresh for each file so no error of an earlier one lingers.
class RecordingEngine : public QObject {
    Q_OBJECT
public:
    RecordingEngine(const QAudioDevice& device, const QString& path)
        : m_session(new QMediaCaptureSession(this)),
          m_input(new QAudioInput(device, this)),
          m_recorder(new QMediaRecorder(this)) {
        // Mpeg4Audio is the MPEG-4 container under the .m4a suffix; with plain
        // MPEG4 Qt would record to "<path>.mp4".
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        m_recorder->setMediaFormat(format);
        m_recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        m_recorder->setAudioBitRate(128000);
        m_recorder->setAudioSampleRate(44100);
        m_recorder->setAudioChannelCount(2);
        m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
        m_session->setAudioInput(m_input);
        m_session->setRecorder(m_recorder);

        connect(m_recorder, &QMediaRecorder::errorOccurred, this,
                [this](QMediaRecorder::Error, const QString& text) {
                    if (!m_error) m_error = text.isEmpty() ? QStringLiteral("unknown error") : text;
                    Q_EMIT changed();
                });
        connect(m_recorder, &QMediaRecorder::recorderStateChanged, this, [this] {
            Q_EMIT changed();
            closeIfStopped();
        });
        // The engine claims to record before the first sound has passed; a
        // growing duration is the sign that it really does.
        connect(m_recorder, &QMediaRecorder::durationChanged, this, [this](qint64 ms) {
            if (ms <= 0 || m_flowing) return;
            m_flowing = true;
            Q_EMIT changed();
        });
    }

    ~RecordingEngine() override {
        if (m_closing) --g_closingEngines;
    }

    void record() { m_recorder->record(); }
    void stopRecording() { m_recorder->stop(); }

    bool isStopped() const { return m_recorder->recorderState() == QMediaRecorder::StoppedState; }
    bool isFlowing() const { return m_flowing; }
    const std::optional<QString>& error() const { return m_error; }
    QString actualPath() const { return m_recorder->actualLocation().toLocalFile(); }

    // Stops the recording and deletes the engine once the file is closed,
    // running done first. Deleting a recorder that is still finishing would
    // spin an event loop inside Qt until it has finished.
    void closeWhenStopped(std::function<void()> done) {
        if (m_closing) return;
        m_closing = true;
        ++g_closingEngines;
        m_done = std::move(done);
        stopRecording();
        closeIfStopped();
    }

Q_SIGNALS:
    void changed();

private:
    void closeIfStopped() {
        if (!m_closing || m_closed || !isStopped()) return;
        m_closed = true;
        if (m_done) std::exchange(m_done, {})();
        // Possibly inside the recorder's own emission.
        deleteLater();
    }

    QMediaCaptureSession* m_session;
    QAudioInput* m_input;
    QMediaRecorder* m_recorder;
    std::optional<QString> m_error;
    bool m_flowing = false;
    bool m_closing = false;
    bool m_closed = false;
    std::function<void()> m_done;
};

QtAudioRecorder::QtAudioRecorder(QObject* parent) : QObject(parent) {}

QtAudioRecorder::~QtAudioRecorder() {
    release();
}

int QtAudioRecorder::recordingsFinishingInBackground() {
    return g_closingEngines;
}

QCoro::Task<bool> QtAudioRecorder::hasPermission() {
    if (QMediaDevices::defaultAudioInput().isNull()) co_return false;
    const MethodChannel channel(QString::fromLatin1(permissionsChannel));
    try {
        auto asking = channel.invokeMethod(
            QStringLiteral("requestPermission"),
            QVariantMap{{QStringLiteral("type"), QStringLiteral("microphone")}});
        const QVariant answer = co_await std::move(asking);
        const bool permitted = answer.typeId() == QMetaType::Bool && answer.toBool();
        co_return permitted;
    } catch (const std::exception&) {
        // An error answer, "not implemented" and a missing host all refuse.
        co_return false;
    }
}

QCoro::Task<void> QtAudioRecorder::start(QString path) {
    if (m_phase != Phase::idle) fail(QStringLiteral("A recording is already running"));
    const QFileInfo target(path);
    if (path.isEmpty() || !target.isAbsolute())
        fail(QStringLiteral("The recording has no place to be saved"));
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) fail(QStringLiteral("No microphone is available"));
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        fail(QStringLiteral("The recording cannot be saved in %1").arg(folder.absoluteFilePath()));
    }

    m_phase = Phase::starting;
    m_path = path;
    const quint64 generation = m_generation;
    QPointer<QtAudioRecorder> self(this);
    for (int attempt = 1;; ++attempt) {
        QPointer<RecordingEngine> engine(new RecordingEngine(device, path));
        m_engine = engine;
        engine->record();

        auto wait = std::make_unique<RecorderWait>(firstSoundTimeout);
        auto check = [waiting = wait.get(), engine] {
            if (!engine || engine->error() || engine->isFlowing() || engine->isStopped()) {
                waiting->settle();
            }
        };
        connect(engine, &RecordingEngine::changed, wait.get(), check);
        connect(engine, &QObject::destroyed, wait.get(), &RecorderWait::settle);
        connect(this, &QtAudioRecorder::interrupted, wait.get(), &RecorderWait::settle);
        connect(this, &QObject::destroyed, wait.get(), &RecorderWait::settle);
        check();
        co_await qCoro(wait.get(), &RecorderWait::woken);

        // Released or destroyed meanwhile: release() has taken the engine and the file.
        if (!self || m_generation != generation)
            fail(QStringLiteral("Recording was stopped before it began"));
        if (engine->isFlowing() && !engine->error()) break;

        QString failure;
        if (engine->error()) {
            failure = QStringLiteral("Recording could not start: %1").arg(*engine->error());
        } else if (engine->isStopped()) {
            failure = QStringLiteral("Recording could not start");
        } else if (attempt == startAttempts) {
            failure = QStringLiteral("The microphone gave no sound in time");
        }
        const QString actual = engine->actualPath();
        m_engine = nullptr;
        engine->closeWhenStopped({});
        // The engine opened its file already; removing the name is enough, and
        // a fresh engine writes a file of its own.
        removeRecordingFiles(path, actual);
        if (!failure.isEmpty()) {
            m_phase = Phase::idle;
            fail(failure);
        }
        // The first recording of a process now and then gets no sound from the
        // sound server at all (the source waits forever); a fresh engine does.
    }
    m_phase = Phase::recording;
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop() {
    if (m_phase == Phase::starting) {
        // Stopped before the first sound: nothing was recorded.
        release();
        co_return std::nullopt;
    }
    if (m_phase != Phase::recording || !m_engine) co_return std::nullopt;

    m_phase = Phase::stopping;
    const quint64 generation = m_generation;
    const QString path = m_path;
    QPointer<QtAudioRecorder> self(this);
    QPointer<RecordingEngine> engine = m_engine;
    engine->stopRecording();

    auto wait = std::make_unique<RecorderWait>(stopTimeout);
    auto check = [waiting = wait.get(), engine] {
        if (!engine || engine->isStopped()) waiting->settle();
    };
    connect(engine, &RecordingEngine::changed, wait.get(), check);
    connect(engine, &QObject::destroyed, wait.get(), &RecorderWait::settle);
    connect(this, &QtAudioRecorder::interrupted, wait.get(), &RecorderWait::settle);
    connect(this, &QObject::destroyed, wait.get(), &RecorderWait::settle);
    check();
    co_await qCoro(wait.get(), &RecorderWait::woken);

    if (!self || m_generation != generation) {
        fail(QStringLiteral("The recorder was closed before the recording was finished"));
    }
    m_engine = nullptr;
    m_phase = Phase::idle;
    const QString actual = engine->actualPath();
    if (!engine->isStopped()) {
        engine->closeWhenStopped({});
        removeRecordingFiles(path, actual);
        fail(QStringLiteral("The recording could not be finished in time"));
    }
    const std::optional<QString> error = engine->error();
    delete engine.data();
    if (error) {
        removeRecordingFiles(path, actual);
        fail(QStringLiteral("Recording failed: %1").arg(*error));
    }
    moveIntoPlace(actual, path);
    if (QFileInfo(path).size() <= 0) {
        removeRecordingFiles(path, actual);
        co_return std::nullopt;
    }
    co_return path;
}

void QtAudioRecorder::release() {
    if (m_phase == Phase::idle) return;
    const bool discard = m_phase == Phase::starting;
    ++m_generation;
    m_phase = Phase::idle;
    if (RecordingEngine* engine = m_engine.data()) {
        m_engine = nullptr;
        const QString path = m_path;
        const QString actual = engine->actualPath();
        if (discard) {
            removeRecordingFiles(path, actual);
            engine->closeWhenStopped({});
        } else {
            engine->closeWhenStopped([path, actual] { moveIntoPlace(actual, path); });
        }
    }
    Q_EMIT interrupted();
}

}  // namespace velmora

#include "qt_audio_recorder.moc"
