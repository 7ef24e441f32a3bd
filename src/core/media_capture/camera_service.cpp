#include "core/media_capture/camera_service.h"

namespace velmora {

namespace {

class NoCameraService : public CameraService {
public:
    QCoro::Task<QList<CameraDescription>> availableCameras() override { co_return {}; }
    std::unique_ptr<CameraController> createController(const CameraDescription&,
                                                       CameraResolutionPreset) override {
        throw CameraException(QStringLiteral("CameraUnavailable"),
                              QStringLiteral("No camera is available"));
    }
};

std::shared_ptr<CameraService>& serviceHolder() {
    static std::shared_ptr<CameraService> service;
    return service;
}

}  // namespace

// The base is built before the members, so both strings are read before they are moved. With an
// empty description, what() gives the code.
CameraException::CameraException(QString code, QString description)
    : std::runtime_error((description.isEmpty() ? code : description).toStdString()),
      m_code(std::move(code)),
      m_description(std::move(description)) {}

void setCameraService(std::shared_ptr<CameraService> service) {
    serviceHolder() = std::move(service);
}

std::shared_ptr<CameraService> cameraService() {
    if (!serviceHolder()) serviceHolder() = std::make_shared<NoCameraService>();
    return serviceHolder();
}

}  // namespace velmora
