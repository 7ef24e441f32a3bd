#pragma once

#include "core/media_capture/audio_recorder.h"

#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmora::test {

// What the fakes answer and what was asked of them. The page under test owns
// its recorder, so the test reads and steers this shared record instead.
struct FakeAudioRecorderScript {
    // Answers
    bool permission = true;
    // start() throws std::runtime_error with this text and leaves no file.
    std::optional<QString> startFailure;
    // stop() deletes the file and throws std::runtime_error with this text.
    std::optional<QString> stopFailure;
    // stop() deletes the file and gives nothing (nothing was recorded).
    bool stopGivesNothing = false;

    // Calls, over every fake made from the factory
    int recordersMade = 0;
    int permissionRequests = 0;
    QStringList startPaths;
    int stopCalls = 0;
    int releaseCalls = 0;
};

// A recorder that records nothing: start() writes a few bytes to the path so
// the file exists, stop() gives that path back. Calls complete at once.
class FakeAudioRecorder : public AudioRecorder {
public:
    explicit FakeAudioRecorder(std::shared_ptr<FakeAudioRecorderScript> script)
        : m_script(std::move(script)) {
        ++m_script->recordersMade;
    }

    QCoro::Task<bool> hasPermission() override {
        ++m_script->permissionRequests;
        co_return m_script->permission;
    }

    QCoro::Task<void> start(QString path) override {
        m_script->startPaths << path;
        if (m_path) throw std::runtime_error("A recording is already running");
        if (m_script->startFailure) throw std::runtime_error(m_script->startFailure->toStdString());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("fake m4a") <= 0) {
            throw std::runtime_error("The recording cannot be saved");
        }
        m_path = path;
        co_return;
    }

    QCoro::Task<std::optional<QString>> stop() override {
        ++m_script->stopCalls;
        const std::optional<QString> path = std::exchange(m_path, std::nullopt);
        if (!path) co_return std::nullopt;
        if (m_script->stopFailure) {
            QFile::remove(*path);
            throw std::runtime_error(m_script->stopFailure->toStdString());
        }
        if (m_script->stopGivesNothing) {
            QFile::remove(*path);
            co_return std::nullopt;
        }
        co_return path;
    }

    bool isRecording() const override { return m_path.has_value(); }

    // Like the real one: the file of a released recording stays where it is.
    void release() override {
        ++m_script->releaseCalls;
        m_path.reset();
    }

private:
    std::shared_ptr<FakeAudioRecorderScript> m_script;
    std::optional<QString> m_path;
};

// Installs a factory of fakes for the life of the object; every fake shares
// `script`. The default recorder (never permitted) comes back afterwards.
class FakeAudioRecorderFactory {
public:
    FakeAudioRecorderFactory() {
        setAudioRecorderFactory(
            [script = script] { return std::make_unique<FakeAudioRecorder>(script); });
    }
    ~FakeAudioRecorderFactory() { setAudioRecorderFactory({}); }
    FakeAudioRecorderFactory(const FakeAudioRecorderFactory&) = delete;
    FakeAudioRecorderFactory& operator=(const FakeAudioRecorderFactory&) = delete;

    std::shared_ptr<FakeAudioRecorderScript> script = std::make_shared<FakeAudioRecorderScript>();
};

}  // namespace velmora::test
