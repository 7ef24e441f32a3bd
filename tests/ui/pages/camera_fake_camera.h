/*
 * Stands in for the camera service, its controllers and the host's permission channel, answering
 * from data a test sets and noting what was asked. The service passes one shared script to the
 * controllers it creates, so a test holding the same pointer can change answers midway and still
 * read the records after a controller is gone. Photos and recordings are written to the given
 * paths, so code under test finds files there. The permission host is independent of the script
 * and answers once install() has run.
 */
#pragma once

#include "core/media_capture/camera_service.h"
#include "core/platform/method_channel.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QVariantMap>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <optional>

#include "editor_test_gate.h"

namespace velmora::test {

// What the fake cameras answer and what was asked of them.
struct FakeCameraScript {
    QStringList cameraNames = {QStringLiteral("Front")};
    // Photos are this picture as JPEG; null writes bytes no decoder reads.
    QImage photo = [] {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }();
    // When set, stopVideoRecording() suspends until stopGate emits opened. It is read once as the
    // stop begins, so clearing it later does not resume a waiting stop.
    bool holdStop = false;
    Gate stopGate;

    QStringList initialized;  // camera names, in order
    // Counts only releases of an initialized controller: initialize(), release() and then
    // destruction add 1, not 2.
    int released = 0;
    QStringList picturePaths;
    QStringList recordingPaths;
};

class FakeCameraController : public CameraController {
public:
    FakeCameraController(std::shared_ptr<FakeCameraScript> script, QString name)
        : m_script(std::move(script)), m_name(std::move(name)) {}
    // A controller dropped without release() still finishes its recording and is counted; after an
    // explicit release() this does nothing.
    ~FakeCameraController() override { release(); }

    QCoro::Task<void> initialize() override {
        m_script->initialized << m_name;
        m_ready = true;
        co_return;
    }
    bool isInitialized() const override { return m_ready; }
    bool isTakingPicture() const override { return false; }
    bool isRecordingVideo() const override { return m_recording.has_value(); }
    QSize previewSize() const override { return {160, 90}; }
    QImage previewFrame() const override { return {}; }
    QCoro::Task<QString> takePicture(QString path) override {
        m_script->picturePaths << path;
        if (m_script->photo.isNull()) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("not a picture");
        } else {
            m_script->photo.save(path, "jpeg");
        }
        co_return path;
    }
    QCoro::Task<void> prepareForVideoRecording() override { co_return; }
    QCoro::Task<void> startVideoRecording(QString path) override {
        m_script->recordingPaths << path;
        m_recording = path;
        co_return;
    }
    QCoro::Task<QString> stopVideoRecording() override {
        // Copied before the wait, because release() may clear m_recording while the stop is held.
        const QString path = m_recording.value_or(QString());
        if (m_script->holdStop) co_await qCoro(&m_script->stopGate, &Gate::opened);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("video");
        // Cleared only after the wait and the write, so isRecordingVideo() stays true while a stop
        // is held.
        m_recording.reset();
        co_return path;
    }
    void release() override {
        if (!m_ready) return;
        m_ready = false;
        // A running recording is finished and kept.
        if (m_recording) {
            QFile file(*m_recording);
            file.open(QIODevice::WriteOnly);
            file.write("video");
            m_recording.reset();
        }
        ++m_script->released;
    }

private:
    std::shared_ptr<FakeCameraScript> m_script;
    QString m_name;
    bool m_ready = false;
    std::optional<QString> m_recording;
};

class FakeCameraService : public CameraService {
public:
    explicit FakeCameraService(std::shared_ptr<FakeCameraScript> script)
        : m_script(std::move(script)) {}
    QCoro::Task<QList<CameraDescription>> availableCameras() override {
        QList<CameraDescription> cameras;
        // Both fields get the same name, so what a controller adds to initialized can be compared
        // directly with cameraNames.
        for (const QString& name : m_script->cameraNames) cameras << CameraDescription{name, name};
        co_return cameras;
    }
    std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                       CameraResolutionPreset) override {
        return std::make_unique<FakeCameraController>(m_script, camera.name);
    }

private:
    std::shared_ptr<FakeCameraScript> m_script;
};

// The host's camera-permission channel as the test sets it.
struct FakePermissionHost {
    static constexpr const char* channel = "velmora/camera_permissions";
    // The answer per type; a missing type is answered with no value at all.
    QVariantMap answers = {{QStringLiteral("camera"), true}, {QStringLiteral("microphone"), true}};
    QList<MethodCall> calls;

    // The handler captures this, so the host must stay at its address after install(). The
    // destructor removes the handler by channel name.
    void install() {
        MethodChannelRegistry::setHandler(
            QString::fromLatin1(channel),
            [this](const MethodCall& call, const MethodResult& result) {
                // Noted before the method is looked at, so calls also holds requests other than
                // requestPermission, which succeed without a value.
                calls << call;
                const QString type =
                    call.arguments.toMap().value(QStringLiteral("type")).toString();
                if (call.method == QLatin1String("requestPermission")) {
                    result.success(answers.value(type));
                } else {
                    result.success();
                }
            });
    }
    ~FakePermissionHost() { MethodChannelRegistry::removeHandler(QString::fromLatin1(channel)); }
};

}  // namespace velmora::test
