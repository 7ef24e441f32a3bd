#pragma once

#include "core/media_capture/camera_service.h"

#include <QCameraDevice>
#include <QCameraFormat>
#include <QElapsedTimer>
#include <QPointer>

#include <optional>

class QAudioInput;
class QCamera;
class QImageCapture;
class QMediaCaptureSession;
class QMediaRecorder;
class QVideoSink;

namespace velmora {

// The computer's cameras through Qt Multimedia on its GStreamer backend.
class QtCameraService : public CameraService {
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override;
    std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                       CameraResolutionPreset preset) override;

    // The best format up to 1920×1080: the most pixels, then the highest
    // frame rate. A null format when the device lists none that fits.
    static QCameraFormat highPresetFormat(const QList<QCameraFormat>& formats);
};

// One camera in a capture session with a still capture, a recorder and a
// sink for the preview. Qt reports failures of the recorder after it claimed
// to record and finishes files after it claimed to stop, so the operations
// wait for the recorder's own evidence: time passing in the file, the stopped
// state.
class QtCameraController final : public CameraController {
    Q_OBJECT
public:
    explicit QtCameraController(const QCameraDevice& device);
    ~QtCameraController() override;

    QCoro::Task<void> initialize() override;
    bool isInitialized() const override;
    bool isTakingPicture() const override { return m_takingPicture; }
    bool isRecordingVideo() const override;
    QSize previewSize() const override { return m_frame.size(); }
    QImage previewFrame() const override { return m_frame; }
    QCoro::Task<QString> takePicture(QString path) override;
    QCoro::Task<void> prepareForVideoRecording() override;
    QCoro::Task<void> startVideoRecording(QString path) override;
    QCoro::Task<QString> stopVideoRecording() override;
    void release() override;

private:
    void ensureUsable() const;

    QCameraDevice m_device;
    // Owns the session's parts; handed to the background when released
    // while a recording still finishes.
    QPointer<QObject> m_engine;
    QMediaCaptureSession* m_session = nullptr;
    QCamera* m_camera = nullptr;
    QImageCapture* m_imageCapture = nullptr;
    QMediaRecorder* m_recorder = nullptr;
    QVideoSink* m_sink = nullptr;
    QAudioInput* m_audio = nullptr;
    bool m_released = false;
    bool m_takingPicture = false;
    std::optional<QString> m_cameraError;
    std::optional<QString> m_recorderError;
    bool m_recordingFlows = false;
    QString m_recordingPath;
    QImage m_frame;
    QElapsedTimer m_sinceFrame;
};

}  // namespace velmora
