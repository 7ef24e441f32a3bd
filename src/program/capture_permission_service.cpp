#include "program/capture_permission_service.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace velmora::host {

namespace {

// Device nodes exist but none is readable and writable by this user: the
// desktop (group membership, a sandbox) denies access.
bool deviceNodesDenied(const QString& directory, const QStringList& patterns) {
    const QFileInfoList nodes = QDir(directory).entryInfoList(patterns, QDir::System | QDir::Files);
    if (nodes.isEmpty()) return false;
    for (const QFileInfo& node : nodes) {
        if (::access(QFile::encodeName(node.absoluteFilePath()).constData(), R_OK | W_OK) == 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool LinuxCapturePermissionService::accessGranted(CaptureKind kind) {
    if (kind == CaptureKind::camera) {
        return !deviceNodesDenied(QStringLiteral("/dev"), {QStringLiteral("video*")});
    }
    // Recording normally goes through the sound server, which mediates access
    // itself; only raw capture devices that exist and are closed to us count.
    return !deviceNodesDenied(QStringLiteral("/dev/snd"), {QStringLiteral("pcmC*c")});
}

void LinuxCapturePermissionService::openPrivacySettings(const QString& anchor) {
    // GNOME's settings have a camera and a microphone page; other desktops
    // have no privacy page to open.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (program.isEmpty()) return;
    const QString panel = anchor == QLatin1String("Privacy_Microphone") ? QStringLiteral("microphone")
                                                                          : QStringLiteral("camera");
    QProcess::startDetached(program, {panel});
}

}  // namespace velmora::host
