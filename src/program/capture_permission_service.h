#pragma once

#include <QString>

namespace velmora::host {

enum class CaptureKind { camera, microphone };

// What the desktop allows for camera and microphone capture, and the way to its
// privacy settings. Linux has no per-application prompt, so access is granted
// unless the device itself cannot be opened by this user.
class CapturePermissionService {
public:
    virtual ~CapturePermissionService() = default;
    virtual bool accessGranted(CaptureKind kind) = 0;
    // Opens the desktop's privacy settings for the anchor ("Privacy_Camera",
    // "Privacy_Microphone") where the desktop has such a page.
    virtual void openPrivacySettings(const QString& anchor) = 0;
};

class LinuxCapturePermissionService : public CapturePermissionService {
public:
    bool accessGranted(CaptureKind kind) override;
    void openPrivacySettings(const QString& anchor) override;
};

}  // namespace velmora::host
