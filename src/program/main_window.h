#pragma once

#include <QIcon>
#include <QImage>
#include <QMainWindow>

#include <qcoro/qcorotask.h>

#include <memory>

namespace velmora::host {

class CapturePermissionService;

// The host's main window: it carries the library's widgets and answers the
// window-identity and camera-permission channels.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr double applicationIconCornerRadiusRatio = 0.225;
    static constexpr const char* windowIdentityChannel = "velmora/window_identity";
    static constexpr const char* cameraPermissionsChannel = "velmora/camera_permissions";

    explicit MainWindow(std::shared_ptr<CapturePermissionService> permissions = {},
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The application icon as it was when the window was set up.
    const QIcon& defaultApplicationIcon() const { return m_defaultApplicationIcon; }

    // Sets the icon to the rounded picture at path; an empty, missing or
    // unreadable path restores the start-up icon. The picture is read and
    // rounded on the thread pool: the icon changes a moment later, and of
    // several requests meanwhile the last one counts.
    void applyApplicationIcon(const QString& path);
    // A requested icon is still being read.
    bool applicationIconPending() const { return m_iconApplied != m_iconRequested; }

    // The picture with its corners cut at the icon radius ratio.
    static QImage roundedApplicationIcon(const QImage& source);

protected:
    // Screens with unsaved work are asked first (see LeaveGuards); the close
    // is held back while they answer and made again on a yes. A quit request
    // of the application arrives here too.
    void closeEvent(QCloseEvent* event) override;

private:
    QCoro::Task<void> closeWhenAllowed();
    // The rounded picture, or the start-up icon for a null one.
    void setApplicationIcon(const QImage& rounded, quint64 request);
    void configureWindowIdentityChannel();
    void configureCameraPermissionsChannel();

    std::shared_ptr<CapturePermissionService> m_permissions;
    QIcon m_defaultApplicationIcon;
    quint64 m_iconRequested = 0;
    quint64 m_iconApplied = 0;
    bool m_askingToClose = false;
    bool m_closeWaitsForData = false;
    bool m_closeAllowed = false;
};

}  // namespace velmora::host
