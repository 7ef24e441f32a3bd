#pragma once

#include "core/media_capture/audio_recorder.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

namespace velmora {

class RecordingEngine;

// Records through Qt Multimedia (GStreamer) from the default sound input,
// chosen explicitly: Qt would otherwise keep the device it saw first and not
// follow the sound server's default. The file is AAC-LC in an MPEG-4 (.m4a)
// container; 128 kbit/s, 44.1 kHz and two channels are asked of the encoder.
// Automatic gain, echo cancellation and noise suppression stay off: Qt
// Multimedia has no setting for them.
//
// Errors of the engine arrive after it has claimed to record, so start()
// resolves only once sound reaches the file, and stop() only once the engine
// has closed the file (the index of an MPEG-4 file is written last).
class QtAudioRecorder final : public QObject, public AudioRecorder {
    Q_OBJECT
public:
    static constexpr const char* permissionsChannel = "velmora/camera_permissions";
    // How long start() waits for the first sound of one engine, and how many
    // engines it tries; how long stop() waits for the file to be closed.
    static constexpr std::chrono::milliseconds firstSoundTimeout{1500};
    static constexpr int startAttempts = 3;
    static constexpr std::chrono::milliseconds stopTimeout{5000};

    explicit QtAudioRecorder(QObject* parent = nullptr);
    // Releases a running recording (see release()).
    ~QtAudioRecorder() override;

    // Asks the host over the permissions channel; only a plain `true` counts.
    // Without any sound input nothing is asked and the answer is no.
    QCoro::Task<bool> hasPermission() override;
    // Whatever is at path is replaced. Throws while another recording runs or
    // starts.
    QCoro::Task<void> start(QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    bool isRecording() const override { return m_phase == Phase::recording; }
    // Ends a running recording without waiting. Its file is left at the path
    // given to start() and is finished in the background, normally within a
    // fraction of a second while the event loop runs; until then (or when the
    // program ends first) it has no index and does not play. A recording
    // released before start() resolved is deleted instead, and start() throws.
    void release() override;

    // Released recordings whose engines are still closing their files.
    static int recordingsFinishingInBackground();

Q_SIGNALS:
    // Wakes the coroutines waiting on this recorder: it was released.
    void interrupted();

private:
    enum class Phase { idle, starting, recording, stopping };

    Phase m_phase = Phase::idle;
    // Bumped by release(): a waiting coroutine that sees another value was
    // overtaken and must not touch the recorder's state.
    quint64 m_generation = 0;
    QPointer<RecordingEngine> m_engine;
    QString m_path;
};

}  // namespace velmora
