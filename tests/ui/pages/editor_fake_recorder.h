#pragma once

#include "core/media_capture/audio_recorder.h"

#include "editor_test_gate.h"

#include <QFile>
#include <QStringList>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace velmora::test {

// What the fake recorders do and what was asked of them; shared by the test
// and every recorder the factory makes.
struct FakeRecorderScript {
    bool permitted = true;
    bool holdPermission = false;
    bool holdStop = false;
    std::optional<QString> startFailure;
    std::optional<QString> stopFailure;
    bool stopGivesNothing = false;

    QStringList startedPaths;
    int stopCalls = 0;
    int releaseCalls = 0;
    bool recording = false;
    Gate gate;
};

// Like a real recorder it creates its file on start (empty until the stop
// writes it out); a failure leaves that empty file behind on purpose, so the
// tests see that the editor cleans up after a recorder that does not.
class ScriptedEditorRecorder : public AudioRecorder {
public:
    explicit ScriptedEditorRecorder(std::shared_ptr<FakeRecorderScript> script)
        : m_script(std::move(script)) {}

    QCoro::Task<bool> hasPermission() override {
        auto script = m_script;
        if (script->holdPermission) co_await qCoro(&script->gate, &Gate::opened);
        co_return script->permitted;
    }
    QCoro::Task<void> start(QString path) override {
        auto script = m_script;
        script->startedPaths << path;
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly);
        file.close();
        if (script->startFailure) throw std::runtime_error(script->startFailure->toStdString());
        script->recording = true;
        m_path = path;
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override {
        auto script = m_script;
        const QString path = m_path;
        ++script->stopCalls;
        if (script->holdStop) co_await qCoro(&script->gate, &Gate::opened);
        script->recording = false;
        if (script->stopFailure) throw std::runtime_error(script->stopFailure->toStdString());
        if (script->stopGivesNothing || path.isEmpty()) co_return std::nullopt;
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("fake m4a bytes");
        co_return path;
    }
    bool isRecording() const override { return m_script->recording; }
    void release() override {
        ++m_script->releaseCalls;
        m_script->recording = false;
    }

private:
    std::shared_ptr<FakeRecorderScript> m_script;
    QString m_path;
};

// Installs fakes for the life of the object.
class FakeRecorderInstall {
public:
    FakeRecorderInstall() : script(std::make_shared<FakeRecorderScript>()) {
        auto shared = script;
        setAudioRecorderFactory([shared] { return std::make_unique<ScriptedEditorRecorder>(shared); });
    }
    ~FakeRecorderInstall() { setAudioRecorderFactory({}); }
    std::shared_ptr<FakeRecorderScript> script;
};

}  // namespace velmora::test
