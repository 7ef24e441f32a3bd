#include "core/media_capture/audio_recorder.h"

#include <stdexcept>

namespace velmora {

namespace {

// Stands in where no sound input exists (the command line, tests that do not
// install their own): nothing is ever permitted, so nothing is recorded.
class UnavailableAudioRecorder : public AudioRecorder {
public:
    QCoro::Task<bool> hasPermission() override { co_return false; }
    QCoro::Task<void> start(QString) override {
        throw std::runtime_error("No sound input is available");
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
    bool isRecording() const override { return false; }
    void release() override {}
};

AudioRecorderFactory& factoryHolder() {
    static AudioRecorderFactory factory;
    return factory;
}

}  // namespace

void setAudioRecorderFactory(AudioRecorderFactory factory) { factoryHolder() = std::move(factory); }

std::unique_ptr<AudioRecorder> createAudioRecorder() {
    if (const AudioRecorderFactory& factory = factoryHolder()) {
        if (auto recorder = factory()) return recorder;
    }
    return std::make_unique<UnavailableAudioRecorder>();
}

}  // namespace velmora
