#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Records sound from the default input into one file at a time. Each editor
// page owns one; release() ends any recording that still runs.
class AudioRecorder {
public:
    virtual ~AudioRecorder() = default;

    // Whether the microphone may be used; may ask the user. A host that does
    // not answer counts as refused.
    virtual QCoro::Task<bool> hasPermission() = 0;

    // Starts recording to path (AAC-LC in an MPEG-4 file, 128 kbit/s,
    // 44.1 kHz, two channels). Throws with a readable text when recording
    // cannot start; no file is left behind then.
    virtual QCoro::Task<void> start(QString path) = 0;

    // Ends the recording and gives the finished file, or nothing when nothing
    // was recorded (no file is left behind then). Throws when the file could
    // not be finished.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;

    virtual bool isRecording() const = 0;

    // Stops a running recording without waiting for it. Safe to call twice.
    virtual void release() = 0;
};

using AudioRecorderFactory = std::function<std::unique_ptr<AudioRecorder>()>;

// The program installs the factory of the real recorder; tests install fakes.
// Without one, createAudioRecorder() gives a recorder that is never permitted.
void setAudioRecorderFactory(AudioRecorderFactory factory);
std::unique_ptr<AudioRecorder> createAudioRecorder();

}  // namespace velmora
