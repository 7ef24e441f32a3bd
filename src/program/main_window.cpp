/*
 * Answers two method channels for the window, sets its icon, and holds back a close until the
 * screens agree. A close request passes the data layer lock first and the leave guards second; a
 * yes from the guards comes back as a second, queued close that finds the way open. Title and icon
 * arrive through the identity channel, while permission questions go on to the capture permission
 * service. Icon pictures are read on the thread pool and numbered, so a late result can be told
 * from the current one.
 */
#include "program/main_window.h"

#include "core/container/guarded_task.h"
#include "core/pictures/built_in_png_reader.h"
#include "core/platform/method_channel.h"
#include "kit/leave_guards.h"
#include "program/capture_permission_service.h"
#include "ui/widgets/data_layer_lock.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

namespace velmora::host {

namespace {

// An absent argument is an invalid QVariant with another type id, so it fails this test like a
// wrong type does.
bool isStringMap(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap;
}

QString trimmed(const QString& text) {
    return text.trimmed();
}

}  // namespace

MainWindow::MainWindow(std::shared_ptr<CapturePermissionService> permissions, QWidget* parent)
    : QMainWindow(parent), m_permissions(std::move(permissions)) {
    // The camera channel's handler uses the service without a null check, so it must be set before
    // that handler is registered.
    if (!m_permissions) m_permissions = std::make_shared<LinuxCapturePermissionService>();
    setWindowTitle(QStringLiteral("日记"));
    resize(1280, 800);
    // Below this the filter pills of the home page cut their labels alike.
    setMinimumSize(560, 520);
    configureCameraPermissionsChannel();
    configureWindowIdentityChannel();
    // Read before any icon request is served, because setApplicationIcon overwrites the
    // application's icon and the start-up one could not be fetched afterwards.
    m_defaultApplicationIcon = QApplication::windowIcon();
}

MainWindow::~MainWindow() {
    // Both handlers capture this, so they must leave the registry before the window is gone.
    MethodChannelRegistry::removeHandler(QString::fromLatin1(windowIdentityChannel));
    MethodChannelRegistry::removeHandler(QString::fromLatin1(cameraPermissionsChannel));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // While the data layer is being replaced no screen can answer for its
    // work, so nothing is asked yet; one close waits for the end.
    if (m_closeWaitsForData) {
        event->ignore();
        return;
    }
    // A true result means the close was put off. The callback clears the flag before it calls
    // close(), or the new close event would stop at the check above.
    if (DataLayerLock::instance().deferWhileBusy(this, [this] {
            m_closeWaitsForData = false;
            close();
        })) {
        m_closeWaitsForData = true;
        event->ignore();
        return;
    }
    if (m_closeAllowed || LeaveGuards::isEmpty()) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    // One question at a time; further requests wait for its answer.
    if (m_askingToClose) return;
    // Set before the coroutine is called: it can run to its end at once and clear the flag itself,
    // and setting it afterwards would block every later question.
    m_askingToClose = true;
    launchGuarded(this, closeWhenAllowed());
}

QCoro::Task<void> MainWindow::closeWhenAllowed() {
    // The window may be destroyed while the guards are answering, so the pointer is checked after
    // the wait before any member is touched.
    QPointer<MainWindow> self(this);
    bool allowed = false;
    try {
        auto ask = LeaveGuards::askAll();
        allowed = co_await std::move(ask);
    } catch (...) {
        // A question that failed is no permission to drop the work.
        allowed = false;
    }
    if (!self) co_return;
    m_askingToClose = false;
    if (!allowed) co_return;
    // Guards that answer at once do so inside the close event that asked
    // them, where a further close() is dropped: it comes on the next turn.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self) return;
            // Holds just for the close() that follows, which then skips the guards instead of
            // asking them again.
            self->m_closeAllowed = true;
            self->close();
            // Shown again later, the window asks again.
            if (self) self->m_closeAllowed = false;
        },
        Qt::QueuedConnection);
}

void MainWindow::configureWindowIdentityChannel() {
    MethodChannelRegistry::setHandler(
        QString::fromLatin1(windowIdentityChannel),
        [this](const MethodCall& call, const MethodResult& result) {
            if (call.method != QLatin1String("applyWindowIdentity")) {
                result.notImplemented();
                return;
            }
            if (!isStringMap(call.arguments)) {
                result.error(QStringLiteral("invalid_args"),
                             QStringLiteral("Missing window identity payload"), call.arguments);
                return;
            }
            const QVariantMap args = call.arguments.toMap();
            const QVariant title = args.value(QStringLiteral("title"));
            // Trimming serves the test alone: a blank title leaves the current one, and any other
            // is set with its spaces kept.
            if (title.typeId() == QMetaType::QString && !trimmed(title.toString()).isEmpty()) {
                setWindowTitle(title.toString());
            }
            // Without the key the icon stays as it is; a key with a value that is not a string
            // gives an empty path, which restores the start-up icon.
            if (args.contains(QStringLiteral("iconPath"))) {
                const QVariant path = args.value(QStringLiteral("iconPath"));
                applyApplicationIcon(path.typeId() == QMetaType::QString ? path.toString()
                                                                         : QString());
            }
            result.success();
        });
}

void MainWindow::configureCameraPermissionsChannel() {
    MethodChannelRegistry::setHandler(
        QString::fromLatin1(cameraPermissionsChannel),
        [this](const MethodCall& call, const MethodResult& result) {
            const bool request = call.method == QLatin1String("requestPermission");
            const bool settings = call.method == QLatin1String("openSettings");
            if (!request && !settings) {
                result.notImplemented();
                return;
            }
            const QVariant type = isStringMap(call.arguments)
                                      ? call.arguments.toMap().value(QStringLiteral("type"))
                                      : QVariant();
            if (type.typeId() != QMetaType::QString) {
                result.error(QStringLiteral("invalid_args"),
                             request ? QStringLiteral("Missing permission type")
                                     : QStringLiteral("Missing settings type"),
                             call.arguments);
                return;
            }
            // Every string other than "microphone" is treated as the camera, for both methods.
            const bool microphone = type.toString() == QLatin1String("microphone");
            if (request) {
                result.success(m_permissions->accessGranted(microphone ? CaptureKind::microphone
                                                                       : CaptureKind::camera));
            } else {
                m_permissions->openPrivacySettings(microphone ? QStringLiteral("Privacy_Microphone")
                                                              : QStringLiteral("Privacy_") +
                                                                    QStringLiteral("Camera"));
                result.success();
            }
        });
}

void MainWindow::applyApplicationIcon(const QString& path) {
    const QString cleaned = path.trimmed();
    // An empty path takes a number too, so it also overrides a read still running. If request 1 is
    // being read when request 2 comes, the counter is 2, result 1 is dropped on arrival, and the
    // icon stays pending until 2 is applied.
    const quint64 request = ++m_iconRequested;
    if (cleaned.isEmpty()) {
        setApplicationIcon(QImage(), request);
        return;
    }
    // At start this comes while the first frame is being made, which reading
    // and rounding the picture would hold back by milliseconds.
    auto* watcher = new QFutureWatcher<QImage>(this);
    // Connected before the future is set, so that a quick read cannot finish unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        if (request == m_iconRequested) setApplicationIcon(watcher->result(), request);
    });
    // The task captures the path alone and works on QImage, so it touches neither the window nor a
    // QPixmap, which belongs to the GUI thread.
    watcher->setFuture(QtConcurrent::run([cleaned] {
        QImageReader reader(cleaned);
        preferBuiltInPngReader(reader);
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        return picture.isNull() ? QImage() : roundedApplicationIcon(picture);
    }));
}

void MainWindow::setApplicationIcon(const QImage& rounded, quint64 request) {
    const QIcon icon =
        rounded.isNull() ? m_defaultApplicationIcon : QIcon(QPixmap::fromImage(rounded));
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    m_iconApplied = request;
}

QImage MainWindow::roundedApplicationIcon(const QImage& source) {
    // A null picture measures 0 by 0; raising each side to 1 gives the painter a valid image to
    // draw on.
    const int width = std::max(1, source.width());
    const int height = std::max(1, source.height());
    QImage rounded(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the corners outside the clip are not drawn over
    // later.
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The shorter side sets the radius: a 512 by 256 picture gets 0.225 * 256 = 57.6 pixels at
    // each corner.
    const double radius = applicationIconCornerRadiusRatio * std::min(width, height);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
    painter.setClipPath(clip);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(0, 0, width, height), source);
    painter.end();
    return rounded;
}

}  // namespace velmora::host
