#pragma once

#include "core/media_capture/camera_service.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>

class QTimer;

namespace velmora {

// A camera of our own for machines without one: moving colour bars with a
// clock. Photos are JPEG files of the picture on show; videos are H.264 in
// MPEG-4, made by handing the painted pictures to gst-launch-1.0 (Qt 6.4's
// recorder takes pictures only from a real device).
class TestPatternCameraService : public CameraService {
public:
    explicit TestPatternCameraService(int cameraCount = 2) : m_count(cameraCount) {}
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                       CameraResolutionPreset preset) override;

private:
    int m_count;
};

class TestPatternCameraController final : public CameraController {
    Q_OBJECT
public:
    static constexpr int frameRate = 15;
    static QSize frameSize() { return {960, 540}; }

    TestPatternCameraController(CameraDescription camera, int variant);
    ~TestPatternCameraController() override;

    QCoro::Task<void> initialize() override;
    bool isInitialized() const override { return m_initialized; }
    bool isTakingPicture() const override { return m_takingPicture; }
    bool isRecordingVideo() const override { return m_recorder != nullptr; }
    QSize previewSize() const override { return frameSize(); }
    QImage previewFrame() const override { return m_frame; }
    QCoro::Task<QString> takePicture(QString path) override;
    QCoro::Task<void> prepareForVideoRecording() override;
    QCoro::Task<void> startVideoRecording(QString path) override;
    QCoro::Task<QString> stopVideoRecording() override;
    void release() override;

    // The picture at a moment of the pattern's own clock.
    static QImage paintFrame(const QString& name, int variant, qint64 elapsedMs);

private:
    void tick();
    void feedRecorder();

    CameraDescription m_camera;
    int m_variant;
    bool m_initialized = false;
    bool m_released = false;
    bool m_takingPicture = false;
    QTimer* m_timer;
    QElapsedTimer m_clock;
    QImage m_frame;
    QPointer<QProcess> m_recorder;
    QString m_recordingPath;
    QElapsedTimer m_recordingClock;
    qint64 m_framesWritten = 0;
};

}  // namespace velmora
