#pragma once

#include "core/media_capture/camera_service.h"
#include "kit/app_router.h"
#include "ui/models/captured_media_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace velmora {

class ActionButton;
class CameraBottomBar;
class CameraCropView;
class CameraLiveView;
class CameraPhotoPanel;
class CameraTopBar;
class CameraVideoPanel;
class PlaceLookup;
class AppStrings;

// Takes one photo (with cropping) or records one video, shows it, and hands it
// to the page below as a CapturedMediaResult once it is in the app's media
// folders. Captures are written first to the app's own capture folder and
// deleted from there on use, retake and close.
class CameraCapturePage : public QWidget {
    Q_OBJECT
public:
    enum class PermissionKind { camera, microphone };

    CameraCapturePage(CameraCaptureMode mode, const PageContext& context,
                      QWidget* parent = nullptr);
    ~CameraCapturePage() override;

    // The clock for capture times and the recording's duration.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    CameraCaptureMode captureMode() const { return m_captureMode; }
    const QList<CameraDescription>& cameras() const { return m_cameras; }
    int selectedCameraIndex() const { return m_cameraIndex; }
    CameraController* controller() const { return m_controller.get(); }
    bool isInitializing() const { return m_initializing; }
    bool isBusy() const { return m_busy; }
    bool isRecording() const { return m_recording; }
    bool isCropping() const { return m_cropping; }
    std::optional<QString> error() const { return m_error; }
    std::optional<PermissionKind> permissionKind() const { return m_permissionKind; }
    std::optional<QString> photoPath() const { return m_photoPath; }
    std::optional<QString> photoPlace() const { return m_photoPlace; }
    std::optional<QString> videoPath() const { return m_videoPath; }
    std::optional<QString> videoPlace() const { return m_videoPlace; }
    std::optional<QString> durationLabel() const { return m_durationLabel; }
    QByteArray displayedPhotoBytes() const { return m_displayedBytes; }
    QString pageTitle() const;
    // The folder the camera writes its captures to before they are used.
    QString captureFolder() const;

    void setCaptureMode(CameraCaptureMode mode);
    void switchCamera();
    void capturePhoto();
    void startVideoRecording();
    void stopVideoRecording();
    void startCropping();
    void cancelCrop();
    void applyCrop();
    void retakePhoto();
    void retakeVideo();
    void usePhoto();
    void useVideo();
    void openSystemSettings();

    static QString formatDuration(qint64 seconds);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> prepareCamera();
    QCoro::Task<bool> requestPermission(PermissionKind kind);
    QCoro::Task<void> loadCameras();
    QCoro::Task<void> initializeCamera(CameraDescription camera);
    QCoro::Task<void> takePhoto();
    QCoro::Task<void> beginRecording();
    QCoro::Task<void> endRecording();
    QCoro::Task<void> cropPhoto();
    QCoro::Task<void> storePhoto();
    QCoro::Task<void> storeVideo();
    QCoro::Task<void> resolveLocation(QString path, bool video,
                                      std::shared_ptr<PlaceLookup> lookup);
    void launch(QCoro::Task<void>&& task);

    // Follows the window: minimised or hidden gives the camera up, shown
    // again takes it back. Focus moving elsewhere changes nothing.
    void followWindow();
    void releaseController();
    void releaseForBackgroundIfIdle();
    // Takes the camera back after it was given up while something was on show.
    void resumeLiveCamera();
    void removeLeftoverCaptures() const;
    void setBusy(bool busy);
    bool hasCapturedMedia() const { return m_photoPath || m_videoPath; }
    bool canCapturePhoto() const;
    bool canStartVideoRecording() const;
    QString newCapturePath(const QString& extension) const;
    void removeCaptureFile(std::optional<QString>& path);
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    void refresh();
    void retranslate();
    AppStrings strings() const;

    PageContext m_context;
    std::function<QDateTime()> m_clock;
    std::shared_ptr<CameraService> m_service;
    CameraCaptureMode m_captureMode;

    QList<CameraDescription> m_cameras;
    int m_cameraIndex = 0;
    std::shared_ptr<CameraController> m_controller;
    bool m_initializing = false;
    bool m_busy = false;
    bool m_recording = false;
    bool m_cropping = false;
    // The microphone is being asked for a recording about to start.
    bool m_askingMicrophone = false;
    std::optional<QString> m_error;
    std::optional<PermissionKind> m_permissionKind;
    // The window is minimised or hidden; the controller was given up for it.
    bool m_windowAway = false;
    bool m_releasedInBackground = false;
    QPointer<QWidget> m_watchedWindow;

    std::optional<QString> m_photoPath;
    std::optional<QDateTime> m_photoTime;
    std::optional<QString> m_photoPlace;
    std::shared_ptr<PlaceLookup> m_photoLookup;
    QByteArray m_displayedBytes;
    std::optional<QByteArray> m_croppedBytes;

    std::optional<QString> m_videoPath;
    std::optional<QString> m_durationLabel;
    std::optional<QDateTime> m_videoTime;
    std::optional<QString> m_videoPlace;
    std::shared_ptr<PlaceLookup> m_videoLookup;
    std::optional<QDateTime> m_recordingStart;
    // Where the running recording writes.
    std::optional<QString> m_recordingPath;

    CameraTopBar* m_topBar;
    CameraLiveView* m_live;
    CameraCropView* m_crop;
    CameraPhotoPanel* m_photoPanel;
    CameraVideoPanel* m_videoPanel;
    CameraBottomBar* m_bottomBar;
};

}  // namespace velmora
