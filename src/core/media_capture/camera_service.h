#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace velmora {

// One camera of the computer as the system names it.
struct CameraDescription {
    QString id;
    QString name;
    friend bool operator==(const CameraDescription&, const CameraDescription&) = default;
};

// A failure of the camera itself. code is a short machine word
// ("CameraAccessDenied" when the system refuses the device); description is
// the system's own text and may be empty.
class CameraException : public std::runtime_error {
public:
    CameraException(QString code, QString description);
    const QString& code() const { return m_code; }
    const QString& description() const { return m_description; }

private:
    QString m_code;
    QString m_description;
};

// How large the pictures should be. high: the best format the device offers
// up to 1920×1080.
enum class CameraResolutionPreset { high };

// One opened camera: live preview, still pictures and video recordings, each
// written to the path the caller names. Made by a CameraService, initialised
// once, released once.
class CameraController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<void> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isTakingPicture() const = 0;
    virtual bool isRecordingVideo() const = 0;
    // The size of the preview pictures (for the aspect ratio); empty until known.
    virtual QSize previewSize() const = 0;
    // The latest preview picture; null before the first.
    virtual QImage previewFrame() const = 0;

    // Writes a JPEG photo to path and gives that path once the file is complete.
    virtual QCoro::Task<QString> takePicture(QString path) = 0;
    // Gets the recorder ready (microphone, encoder) before startVideoRecording.
    virtual QCoro::Task<void> prepareForVideoRecording() = 0;
    // Starts an MPEG-4 recording to path; resolves once the recording runs.
    virtual QCoro::Task<void> startVideoRecording(QString path) = 0;
    // Ends the recording and gives its path once the file is completely written.
    virtual QCoro::Task<QString> stopVideoRecording() = 0;

    // Gives the device up; a recording still running is finished in the
    // background and its file kept. Safe to call twice; the controller is
    // useless afterwards. Waiting calls end with a CameraException.
    virtual void release() = 0;

Q_SIGNALS:
    // A new preview picture or a change of state.
    void previewChanged();
    void stateChanged();
};

class CameraService {
public:
    virtual ~CameraService() = default;
    virtual QCoro::Task<QList<CameraDescription>> availableCameras() = 0;
    virtual std::unique_ptr<CameraController> createController(const CameraDescription& camera,
                                                               CameraResolutionPreset preset) = 0;
};

// The program installs the camera it uses; tests install fakes. Without one,
// the service lists no camera.
void setCameraService(std::shared_ptr<CameraService> service);
std::shared_ptr<CameraService> cameraService();

}  // namespace velmora
