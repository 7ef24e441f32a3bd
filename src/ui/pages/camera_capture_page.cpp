/*
 * Runs one visit to the camera, from the permission prompt through capture, crop or retake to
 * storing the accepted file and popping it as the route's result. Slow steps are coroutines; those
 * that use the page hold a QPointer and test it after waiting, because the page may be closed
 * meanwhile. Flags such as m_initializing, m_busy and m_recording describe the moment, and refresh
 * derives the whole screen from them. An idle camera is released while the window is away and
 * opened again on return.
 */
#include "ui/pages/camera_capture_page.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/data/diary_data_providers.h"
#include "core/localization/app_strings.h"
#include "core/location/location_providers.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/method_channel.h"
#include "kit/action_button.h"
#include "kit/app_snack_bar.h"
#include "kit/pill.h"
#include "ui/pages/camera_capture_bars.h"
#include "ui/pages/camera_capture_views.h"
#include "ui/pages/camera_crop_view.h"
#include "ui/pages/media_preview_parts.h"
#include "ui/pages/route_pages.h"
#include "ui/widgets/widget_strings.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantMap>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace velmora {

// The place lookup started for one capture; the use actions wait for it.
class PlaceLookup : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    // The flag is set before the signal goes out. The store tasks test isDone first and wait for
    // finished only if it is false, so a lookup that has already ended is not waited for.
    void finish() {
        m_done = true;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
};

namespace {

constexpr const char* kPermissionsChannel = "velmora/camera_permissions";

using PrefixedText = QString (AppStrings::*)(const QString&) const;

QString permissionType(CameraCapturePage::PermissionKind kind) {
    return kind == CameraCapturePage::PermissionKind::microphone ? QStringLiteral("microphone")
                                                                 : QStringLiteral("camera");
}

// Rethrows the stored exception to get its type back. Anything that is not a std::exception has no
// text to offer and gets the fixed one.
QString plainErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A refused device has its own message; other camera failures show their
// description (or code) after the operation's prefix.
QString cameraFailureText(std::exception_ptr error, const AppStrings& s, PrefixedText prefixed) {
    try {
        std::rethrow_exception(error);
    } catch (const CameraException& e) {
        if (e.code() == QLatin1String("CameraAccessDenied")) return s.cameraPermissionDenied();
        // The prefix arrives as a pointer to a member function, so one helper serves both
        // cameraCaptureFailed and videoRecordingFailed.
        return (s.*prefixed)(e.description().isEmpty() ? e.code() : e.description());
    } catch (...) {
        return (s.*prefixed)(plainErrorText(std::current_exception()));
    }
}

// Throws instead of returning an empty array, so in takePhoto an unreadable picture ends in the
// same catch as a failed capture.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    }
    return file.readAll();
}

// Stops a recording nobody will keep and deletes what it wrote.
QCoro::Task<void> discardRecording(std::shared_ptr<CameraController> controller, QString path) {
    QString written;
    try {
        auto stopping = controller->stopVideoRecording();
        written = co_await std::move(stopping);
    } catch (...) {
        // Whatever the recorder left is deleted below all the same.
    }
    // Reached whether or not stopping worked. The controller parameter is a shared pointer held by
    // the coroutine, so the controller outlives the page that started this.
    controller->release();
    QFile::remove(path);
    // The recorder may report another path than the one it was given, in which case there are two
    // places to clear.
    if (!written.isEmpty() && written != path) QFile::remove(written);
}

}  // namespace

CameraCapturePage::CameraCapturePage(CameraCaptureMode mode, const PageContext& context,
                                     QWidget* parent)
    : QWidget(parent), m_context(context), m_service(cameraService()), m_captureMode(mode) {
    setObjectName(QStringLiteral("camera-capture-page"));
    setProperty("cameraMode", mode == CameraCaptureMode::video ? QStringLiteral("video")
                                                               : QStringLiteral("photo"));
    setAutoFillBackground(false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);
    m_topBar = new CameraTopBar(this);
    m_live = new CameraLiveView(this);
    m_crop = new CameraCropView(this);
    m_photoPanel = new CameraPhotoPanel(this);
    m_videoPanel = new CameraVideoPanel(this);
    m_bottomBar = new CameraBottomBar(this);
    column->addWidget(m_topBar);
    // All four bodies share the same stretch in the column, but refresh shows just one of them at
    // a time, so that one gets the free height.
    for (QWidget* body :
         {static_cast<QWidget*>(m_live), static_cast<QWidget*>(m_crop),
          static_cast<QWidget*>(m_photoPanel), static_cast<QWidget*>(m_videoPanel)}) {
        column->addWidget(body, 1);
    }
    column->addWidget(m_bottomBar);

    m_topBar->header()->setBackPops(m_context.router);
    m_topBar->switchButton()->setOnPressed([this] { switchCamera(); });
    m_live->photoPill()->setOnPressed([this] { setCaptureMode(CameraCaptureMode::photo); });
    m_live->videoPill()->setOnPressed([this] { setCaptureMode(CameraCaptureMode::video); });
    m_live->openSettingsButton()->setOnPressed([this] { openSystemSettings(); });
    connect(m_crop, &CameraCropView::applyRequested, this, [this] { applyCrop(); });

    // retranslate ends in refresh, which touches all the bars and views, so both calls belong at
    // the end. The task below starts running at once, inside the constructor, and goes on until
    // its first wait.
    retranslate();
    launch(prepareCamera());
}

CameraCapturePage::~CameraCapturePage() {
    if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
    if (m_controller) {
        // The path is set from before a recording starts until it has been stopped, so its
        // presence means the recorder may still be writing. The cleanup task is not waited for; it
        // works on its own copies of the controller and the path.
        if (m_recordingPath) {
            discardRecording(m_controller, *m_recordingPath);
        } else {
            m_controller->release();
        }
    }
    // Accepted captures have already been removed and their paths reset by the store tasks, so
    // this deletes only what the user did not take.
    removeCaptureFile(m_photoPath);
    removeCaptureFile(m_videoPath);
}

AppStrings CameraCapturePage::strings() const {
    return stringsOf(this);
}

// Catches what a task lets escape and shows it as an error bar. The tasks report their expected
// failures themselves, mostly to pick a better message or to restore the flags first.
void CameraCapturePage::launch(QCoro::Task<void>&& task) {
    launchGuarded(this, std::move(task), [this](std::exception_ptr error) {
        showAppSnackBar(this, strings().cameraCaptureFailed(plainErrorText(error)),
                        AppSnackBarTone::error);
    });
}

QString CameraCapturePage::captureFolder() const {
    // Without a container there is no storage service to ask for the app's folder, so captures go
    // to the system's temporary directory.
    if (!m_context.container) return QDir::temp().filePath(QStringLiteral("velmora-capture"));
    const QString root = m_context.container->read(localStorageServiceProvider)->appRootDirectory();
    return QDir(root).filePath(QStringLiteral("capture"));
}

// Creates the folder if needed, but not the file. The random name keeps one capture from
// overwriting another, for instance after a retake.
QString CameraCapturePage::newCapturePath(const QString& extension) const {
    const QString folder = captureFolder();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
}

// The path is forgotten even if the file could not be deleted, and an unset path is accepted, so
// callers need not check.
void CameraCapturePage::removeCaptureFile(std::optional<QString>& path) {
    if (path) QFile::remove(*path);
    path.reset();
}

void CameraCapturePage::removeLeftoverCaptures() const {
    // Only one camera page is open at a time: whatever lies here was left by
    // a page that ended without cleaning up (a crash, a killed program).
    QDir folder(captureFolder());
    // prepareCamera calls this before it opens a camera, so no capture of the present page can be
    // in the folder yet. Subfolders are left alone.
    for (const QString& name : folder.entryList(QDir::Files)) folder.remove(name);
}

// --- opening ---------------------------------------------------------------

QCoro::Task<void> CameraCapturePage::prepareCamera() {
    QPointer<CameraCapturePage> self(this);
    m_initializing = true;
    m_error.reset();
    m_permissionKind.reset();
    refresh();
    removeLeftoverCaptures();
    auto asking = requestPermission(PermissionKind::camera);
    const bool granted = co_await std::move(asking);
    if (!self) co_return;
    if (!granted) {
        m_initializing = false;
        // refresh shows the settings hint only when both the kind and the error are set. The error
        // text here is just a marker then and does not reach the screen.
        m_permissionKind = PermissionKind::camera;
        m_error = QStringLiteral("camera_permission_denied");
        refresh();
        co_return;
    }
    auto loading = loadCameras();
    co_await std::move(loading);
}

// Turns every outcome into a bool and does not throw. It uses no member of the page, so it can
// finish after the page is gone; its callers must test their own pointer afterwards.
QCoro::Task<bool> CameraCapturePage::requestPermission(PermissionKind kind) {
    const MethodChannel channel(QString::fromLatin1(kPermissionsChannel));
    try {
        auto asking =
            channel.invokeMethod(QStringLiteral("requestPermission"),
                                 QVariantMap{{QStringLiteral("type"), permissionType(kind)}});
        const QVariant answer = co_await std::move(asking);
        // No answer, an error answer or a missing host all count as refused.
        co_return answer.typeId() == QMetaType::Bool&& answer.toBool();
    } catch (...) {
        co_return false;
    }
}

void CameraCapturePage::openSystemSettings() {
    if (!m_permissionKind) return;
    const QString type = permissionType(*m_permissionKind);
    // The lambda captures nothing and takes the type as a parameter, so the coroutine keeps its
    // own copy. A captured value would vanish with the lambda when this method returns, while the
    // call is still pending.
    auto opening = [](QString type) -> QCoro::Task<void> {
        const MethodChannel channel(QString::fromLatin1(kPermissionsChannel));
        try {
            auto call = channel.invokeMethod(QStringLiteral("openSettings"),
                                             QVariantMap{{QStringLiteral("type"), type}});
            co_await std::move(call);
        } catch (...) {
            // A host without a settings page has nothing to open.
        }
    };
    opening(type);
}

QCoro::Task<void> CameraCapturePage::loadCameras() {
    QPointer<CameraCapturePage> self(this);
    std::optional<QString> failure;
    QList<CameraDescription> cameras;
    try {
        auto listing = m_service->availableCameras();
        cameras = co_await std::move(listing);
    } catch (...) {
        // Only noted here; the members may be touched only after the check below has shown that
        // the page still exists.
        failure = plainErrorText(std::current_exception());
    }
    if (!self) co_return;
    if (failure) {
        m_initializing = false;
        m_error = failure;
        refresh();
        co_return;
    }
    m_cameras = cameras;
    m_cameraIndex = 0;
    // An empty list is not treated as an error: m_error stays unset and refresh falls through to
    // the message that no camera is available.
    if (m_cameras.isEmpty()) {
        m_initializing = false;
        refresh();
        co_return;
    }
    auto initializing = initializeCamera(m_cameras.first());
    co_await std::move(initializing);
}

QCoro::Task<void> CameraCapturePage::initializeCamera(CameraDescription camera) {
    QPointer<CameraCapturePage> self(this);
    // The old controller stays in m_controller until the new one has started, and is released only
    // then. If the start fails, the member is left as it was.
    const std::shared_ptr<CameraController> old = m_controller;
    std::shared_ptr<CameraController> fresh;
    m_initializing = true;
    m_error.reset();
    m_permissionKind.reset();
    refresh();
    std::optional<QString> failure;
    try {
        fresh = std::shared_ptr<CameraController>(
            m_service->createController(camera, CameraResolutionPreset::high));
        auto starting = fresh->initialize();
        co_await std::move(starting);
    } catch (...) {
        failure = plainErrorText(std::current_exception());
    }
    if (failure) {
        // fresh is still null when createController itself threw, and otherwise holds a controller
        // whose start failed.
        if (fresh) fresh->release();
        if (!self) co_return;
        m_initializing = false;
        m_error = failure;
        refresh();
        co_return;
    }
    if (old) old->release();
    // With the page gone nobody else knows the new controller, so it has to be released here or
    // the device would stay open.
    if (!self) {
        fresh->release();
        co_return;
    }
    // The new controller may replace only the one seen at the start. If the member has changed
    // during the wait, the newcomer is released instead of overwriting it.
    if (m_controller == old)
        m_controller = fresh;
    else
        fresh->release();
    m_releasedInBackground = false;
    m_initializing = false;
    // Each change the controller reports, such as a finished start, redraws the page.
    // releaseController cuts this connection again.
    connect(m_controller.get(), &CameraController::stateChanged, this, [this] { refresh(); });
    refresh();
    // Minimised while the camera started.
    releaseForBackgroundIfIdle();
}

void CameraCapturePage::switchCamera() {
    if (m_cameras.size() < 2 || m_initializing || m_busy || m_recording || hasCapturedMedia())
        return;
    // Steps through the list and wraps round: with two cameras, index 1 becomes (1 + 1) % 2 = 0.
    // The size test above also keeps the divisor from being zero.
    m_cameraIndex = (m_cameraIndex + 1) % int(m_cameras.size());
    launch(initializeCamera(m_cameras.at(m_cameraIndex)));
}

void CameraCapturePage::setCaptureMode(CameraCaptureMode mode) {
    // The same conditions disable the mode pills in refresh, so a change to one belongs in the
    // other as well. Fixing the mode during a recording is what lets the shutter button still
    // offer to stop it.
    if (m_initializing || m_busy || m_recording || hasCapturedMedia()) return;
    m_captureMode = mode;
    refresh();
}

// --- the window ------------------------------------------------------------

void CameraCapturePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The top-level window is certain only once the page is shown, and it changes if the page is
    // moved into another window. The filter then moves along, so that no window that was left
    // behind is still watched.
    QWidget* top = window();
    if (top != m_watchedWindow) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        if (top) top->installEventFilter(this);
    }
}

bool CameraCapturePage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watchedWindow) {
        // Losing focus (WindowDeactivate) happens all the time on a desktop
        // and leaves the camera alone.
        switch (event->type()) {
            case QEvent::WindowStateChange:
            case QEvent::Show:
            case QEvent::Hide:
                followWindow();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CameraCapturePage::followWindow() {
    QWidget* top = m_watchedWindow;
    const bool away = !top || !top->isVisible() || top->isMinimized();
    // One minimise can bring several of the watched events. Only a real change between away and
    // present goes further, so the camera is not released or opened twice.
    if (away == m_windowAway) return;
    m_windowAway = away;
    if (away) {
        releaseForBackgroundIfIdle();
    } else if (m_releasedInBackground && !m_controller && !m_cameras.isEmpty() &&
               !hasCapturedMedia() && !m_initializing) {
        launch(initializeCamera(m_cameras.at(m_cameraIndex)));
    }
}

void CameraCapturePage::releaseForBackgroundIfIdle() {
    // Never in the middle of an operation: the one that runs calls back here
    // when it has finished.
    if (!m_windowAway || !m_controller || m_busy || m_initializing || m_askingMicrophone) return;
    if (m_recording) {
        // The recording ends and is kept as the page's video.
        stopVideoRecording();
        return;
    }
    releaseController();
    // Marks the missing controller as given up on purpose, which is what followWindow and
    // resumeLiveCamera look for before they open it again.
    m_releasedInBackground = true;
    refresh();
}

// Brings the preview back after a retake if the camera was released while the capture was on
// display. If the window is still away nothing happens here, and followWindow does it on return.
void CameraCapturePage::resumeLiveCamera() {
    if (!m_controller && m_releasedInBackground && !m_cameras.isEmpty() && !m_windowAway &&
        !m_initializing && !hasCapturedMedia()) {
        launch(initializeCamera(m_cameras.at(m_cameraIndex)));
    }
}

void CameraCapturePage::releaseController() {
    if (!m_controller) return;
    // Cut first, so that a state change caused by the release does not call refresh while
    // m_controller still points to it.
    disconnect(m_controller.get(), nullptr, this, nullptr);
    // Running tasks may hold the controller through their own shared pointers, so dropping the
    // member alone would not be sure to close the device.
    m_controller->release();
    m_controller.reset();
}

// Redraws on both edges. When work ends it also catches up on a release that was put off because
// the window went away in the meantime.
void CameraCapturePage::setBusy(bool busy) {
    m_busy = busy;
    refresh();
    if (!busy) releaseForBackgroundIfIdle();
}

// --- photo -----------------------------------------------------------------

bool CameraCapturePage::canCapturePhoto() const {
    // m_controller is null before the first camera has started and after a release for the
    // background, so it is tested before it is asked anything.
    return !m_initializing && !m_busy && !m_recording && m_controller &&
           m_controller->isInitialized() && !m_controller->isTakingPicture();
}

bool CameraCapturePage::canStartVideoRecording() const {
    // m_askingMicrophone blocks a second press while the permission prompt is open. beginRecording
    // calls this again after the answer, so it must clear that flag first.
    return !m_initializing && !m_busy && !m_askingMicrophone && m_controller &&
           m_controller->isInitialized() && !m_controller->isTakingPicture() &&
           !m_controller->isRecordingVideo();
}

void CameraCapturePage::capturePhoto() {
    launch(takePhoto());
}

QCoro::Task<void> CameraCapturePage::takePhoto() {
    if (!canCapturePhoto()) co_return;
    QPointer<CameraCapturePage> self(this);
    // The local copy keeps the controller object alive through the wait even if the page drops its
    // own.
    const std::shared_ptr<CameraController> controller = m_controller;
    setBusy(true);
    const QString path = newCapturePath(QStringLiteral(".jpg"));
    std::optional<QString> failure;
    try {
        // Read before the wait, so the photo carries the moment of the press and not the moment
        // the file was finished.
        const QDateTime at = now();
        auto taking = controller->takePicture(path);
        const QString written = co_await std::move(taking);
        const QByteArray bytes = readFile(written);
        // The destructor has already run and could not know this file, since m_photoPath was never
        // set to it, so it is deleted here.
        if (!self) {
            QFile::remove(written);
            co_return;
        }
        m_photoPath = written;
        m_photoTime = at;
        m_photoPlace.reset();
        // These bytes feed both the preview and the crop view. m_croppedBytes stays unset until a
        // crop is applied, which tells storePhoto to copy the original file.
        m_displayedBytes = bytes;
        m_croppedBytes.reset();
        auto lookup = std::make_shared<PlaceLookup>();
        m_photoLookup = lookup;
        // Not waited for: the photo appears at once while the place is looked up. storePhoto waits
        // for the lookup only if the user accepts the photo before it has ended.
        launchGuarded(this, resolveLocation(written, false, lookup));
    } catch (...) {
        if (self) {
            failure = cameraFailureText(std::current_exception(), strings(),
                                        &AppStrings::cameraCaptureFailed);
        }
        // Clears a partly written file, also when the page has gone and no message can be shown.
        QFile::remove(path);
    }
    if (!self) co_return;
    if (failure) showAppSnackBar(this, *failure, AppSnackBarTone::error);
    // Serves success and failure alike. After a success m_photoPath is set, so the refresh inside
    // switches to the photo panel.
    setBusy(false);
}

QCoro::Task<void> CameraCapturePage::resolveLocation(QString path, bool video,
                                                     std::shared_ptr<PlaceLookup> lookup) {
    QPointer<CameraCapturePage> self(this);
    std::optional<QString> place;
    try {
        if (m_context.container) {
            const auto service = m_context.container->read(locationServiceProvider);
            auto asking = service->lookupCurrentLocation(QLocale());
            const LocationLookupResult result = co_await std::move(asking);
            // A successful lookup can still come without a usable name; a name of blanks counts as
            // none.
            if (result.success && result.placeName && !result.placeName->trimmed().isEmpty()) {
                place = result.placeName;
            }
        }
    } catch (...) {
        // The place is optional; a failed lookup leaves it empty.
    }
    // Only the capture the lookup was started for takes its answer.
    if (self && place) {
        // The user may have retaken the capture during the lookup. The member path is then empty
        // or another one, so a late answer is not attached to the wrong file.
        if (video && m_videoPath == path) m_videoPlace = place;
        if (!video && m_photoPath == path) m_photoPlace = place;
    }
    // Must be reached on every way through, including a failed lookup and a closed page, because a
    // store task waiting for the signal would otherwise never go on.
    lookup->finish();
}

void CameraCapturePage::startCropping() {
    if (m_displayedBytes.isEmpty() || m_busy) return;
    // Takes the bytes on display, so a second crop starts from the result of the first and not
    // from the original photo.
    m_crop->setImageBytes(m_displayedBytes);
    m_cropping = true;
    refresh();
    // Comes after refresh, which is what makes the crop view visible.
    m_crop->setFocus(Qt::OtherFocusReason);
}

void CameraCapturePage::cancelCrop() {
    if (m_busy) return;
    // Nothing else needs undoing: the displayed bytes change only once a crop has succeeded.
    m_cropping = false;
    refresh();
}

void CameraCapturePage::applyCrop() {
    launch(cropPhoto());
}

QCoro::Task<void> CameraCapturePage::cropPhoto() {
    if (!m_cropping || m_busy) co_return;
    QPointer<CameraCapturePage> self(this);
    setBusy(true);
    QByteArray bytes;
    std::optional<QString> failure;
    try {
        auto cropping = m_crop->crop();
        bytes = co_await std::move(cropping);
    } catch (...) {
        failure = plainErrorText(std::current_exception());
    }
    if (!self) co_return;
    // m_cropping is left set, so the user stays in the crop view and can try again or cancel.
    if (failure) {
        showAppSnackBar(this, strings().cameraCaptureFailed(*failure), AppSnackBarTone::error);
        setBusy(false);
        co_return;
    }
    // Both are set: one is what gets stored, the other what the panel shows and the next crop
    // starts from.
    m_croppedBytes = bytes;
    m_displayedBytes = bytes;
    m_cropping = false;
    // Cleared directly instead of through setBusy, so that the screen is redrawn once and the
    // possible camera release comes last, after the message.
    m_busy = false;
    refresh();
    showAppSnackBar(this, strings().photoCropped(), AppSnackBarTone::success);
    releaseForBackgroundIfIdle();
}

void CameraCapturePage::retakePhoto() {
    if (m_busy) return;
    removeCaptureFile(m_photoPath);
    m_photoTime.reset();
    m_photoPlace.reset();
    // A lookup still running keeps its own reference and ends normally; with the path gone its
    // answer is ignored.
    m_photoLookup.reset();
    m_croppedBytes.reset();
    m_displayedBytes.clear();
    m_cropping = false;
    refresh();
    resumeLiveCamera();
}

void CameraCapturePage::usePhoto() {
    launch(storePhoto());
}

QCoro::Task<void> CameraCapturePage::storePhoto() {
    if (!m_photoPath || m_busy) co_return;
    QPointer<CameraCapturePage> self(this);
    setBusy(true);
    // The path, the lookup and the cropped bytes are copied before the first wait, so the steps
    // below need no member of the page for them.
    const QString temporary = *m_photoPath;
    const std::shared_ptr<PlaceLookup> lookup = m_photoLookup;
    const std::optional<QByteArray> cropped = m_croppedBytes;
    std::optional<QString> failure;
    QString stored;
    try {
        // Without this wait a photo accepted quickly would be stored without its place.
        if (lookup && !lookup->isDone()) co_await qCoro(lookup.get(), &PlaceLookup::finished);
        if (!self) co_return;
        if (!m_context.container) throw std::runtime_error("No media storage");
        const auto storage = m_context.container->read(localStorageServiceProvider);
        // A crop exists only in memory and is saved as bytes; an uncropped photo is copied from
        // its temporary file.
        if (cropped) {
            auto saving = storage->saveImageBytesToAppStorage(*cropped);
            stored = co_await std::move(saving);
        } else {
            auto copying = storage->copyImageToAppStorage(temporary);
            stored = co_await std::move(copying);
        }
    } catch (...) {
        failure = plainErrorText(std::current_exception());
    }
    if (!self) {
        // Nobody takes the stored copy any more.
        if (!stored.isEmpty()) QFile::remove(stored);
        co_return;
    }
    if (failure) {
        showAppSnackBar(this, strings().cameraCaptureFailed(*failure), AppSnackBarTone::error);
        setBusy(false);
        co_return;
    }
    // The temporary file goes only after the copy has been stored, so after a failure the user can
    // press the button again.
    removeCaptureFile(m_photoPath);
    CapturedMediaResult result;
    result.type = MediaType::image;
    result.path = stored;
    result.capturedAt = m_photoTime;
    result.placeName = m_photoPlace;
    QPointer<AppRouter> router = m_context.router;
    // The user may have left while the file was being saved. Popping only when the router still
    // hosts this page keeps another page from being closed in its place. The receiver must unwrap
    // the std::any as a CapturedMediaResult.
    if (router && router->hosts(this)) router->pop(std::any(result));
}

// --- video -----------------------------------------------------------------

void CameraCapturePage::startVideoRecording() {
    launch(beginRecording());
}

QCoro::Task<void> CameraCapturePage::beginRecording() {
    if (!canStartVideoRecording()) co_return;
    QPointer<CameraCapturePage> self(this);
    // A flag of its own instead of m_busy: the shutter loses its handler during the prompt but
    // shows no saving label.
    m_askingMicrophone = true;
    refresh();
    auto asking = requestPermission(PermissionKind::microphone);
    const bool granted = co_await std::move(asking);
    if (!self) co_return;
    m_askingMicrophone = false;
    if (!granted) {
        m_permissionKind = PermissionKind::microphone;
        m_error = QStringLiteral("microphone_permission_denied");
        refresh();
        co_return;
    }
    if (m_permissionKind == PermissionKind::microphone) {
        // Allowed now: the message of the earlier refusal has done its work.
        m_permissionKind.reset();
        m_error.reset();
    }
    // Tested again because the camera may have changed state while the prompt was open.
    if (!canStartVideoRecording()) {
        refresh();
        co_return;
    }
    const std::shared_ptr<CameraController> controller = m_controller;
    setBusy(true);
    const QString path = newCapturePath(QStringLiteral(".mp4"));
    // Remembered before the recorder starts, so the destructor can stop it and delete the file
    // even if the page closes during the start.
    m_recordingPath = path;
    std::optional<QString> failure;
    try {
        auto preparing = controller->prepareForVideoRecording();
        co_await std::move(preparing);
        auto starting = controller->startVideoRecording(path);
        co_await std::move(starting);
    } catch (...) {
        if (self) {
            failure = cameraFailureText(std::current_exception(), strings(),
                                        &AppStrings::videoRecordingFailed);
        }
        QFile::remove(path);
    }
    if (!self) co_return;
    if (failure) {
        m_recordingPath.reset();
        showAppSnackBar(this, *failure, AppSnackBarTone::error);
        setBusy(false);
        co_return;
    }
    // Both flags change before anything reacts to them. setBusy(false) would redraw with
    // m_recording still false, and with the window away it would release the camera under the
    // running recording.
    m_busy = false;
    m_recording = true;
    // Taken after the start has completed, so the time the recorder needs to get going is not
    // counted in the duration.
    m_recordingStart = now();
    refresh();
    releaseForBackgroundIfIdle();
}

void CameraCapturePage::stopVideoRecording() {
    launch(endRecording());
}

QCoro::Task<void> CameraCapturePage::endRecording() {
    if (!m_controller || !m_recording || m_busy) co_return;
    QPointer<CameraCapturePage> self(this);
    const std::shared_ptr<CameraController> controller = m_controller;
    // The member is reset further down before the file of a failed stop is deleted, so the path is
    // copied here.
    const std::optional<QString> recordingPath = m_recordingPath;
    setBusy(true);
    std::optional<QString> failure;
    QString written;
    try {
        auto stopping = controller->stopVideoRecording();
        written = co_await std::move(stopping);
    } catch (...) {
        if (self) {
            failure = cameraFailureText(std::current_exception(), strings(),
                                        &AppStrings::videoRecordingFailed);
        }
    }
    if (!self) {
        if (!written.isEmpty()) QFile::remove(written);
        co_return;
    }
    const QDateTime end = now();
    // The recording is over for the page whether stopping worked or not, so the flags and the path
    // are cleared before the two outcomes part.
    m_busy = false;
    m_recording = false;
    m_recordingPath.reset();
    if (failure) {
        m_recordingStart.reset();
        if (recordingPath) QFile::remove(*recordingPath);
        showAppSnackBar(this, *failure, AppSnackBarTone::error);
        refresh();
        releaseForBackgroundIfIdle();
        co_return;
    }
    // Whole seconds, rounded down: 75400 ms gives 75. The times come from now(), so a clock set
    // back during the recording could give a negative span, which becomes 0; spans above 86400 are
    // cut to that.
    const qint64 seconds =
        m_recordingStart ? std::clamp<qint64>(m_recordingStart->msecsTo(end) / 1000, 0, 86400) : 0;
    m_recordingStart.reset();
    m_videoPath = written;
    m_durationLabel = formatDuration(seconds);
    // A video is dated by its end, a photo by the press of the shutter.
    m_videoTime = end;
    m_videoPlace.reset();
    auto lookup = std::make_shared<PlaceLookup>();
    m_videoLookup = lookup;
    launchGuarded(this, resolveLocation(written, true, lookup));
    refresh();
    showAppSnackBar(this, strings().videoRecordingSaved(), AppSnackBarTone::success);
    releaseForBackgroundIfIdle();
}

void CameraCapturePage::retakeVideo() {
    if (m_busy) return;
    removeCaptureFile(m_videoPath);
    m_durationLabel.reset();
    m_videoTime.reset();
    m_videoPlace.reset();
    m_videoLookup.reset();
    // Returns every field of the video to its state before recording, so refresh falls back to the
    // live view. The camera itself needs resuming only if it was released in the background.
    m_recording = false;
    m_recordingStart.reset();
    refresh();
    resumeLiveCamera();
}

void CameraCapturePage::useVideo() {
    launch(storeVideo());
}

// Follows the same steps as storePhoto without the choice of a cropped version: wait for the
// place, copy, delete the temporary file, pop the result. A change to the order in one usually
// concerns the other.
QCoro::Task<void> CameraCapturePage::storeVideo() {
    if (!m_videoPath || m_busy) co_return;
    QPointer<CameraCapturePage> self(this);
    setBusy(true);
    const QString temporary = *m_videoPath;
    const std::shared_ptr<PlaceLookup> lookup = m_videoLookup;
    std::optional<QString> failure;
    QString stored;
    try {
        if (lookup && !lookup->isDone()) co_await qCoro(lookup.get(), &PlaceLookup::finished);
        if (!self) co_return;
        if (!m_context.container) throw std::runtime_error("No media storage");
        const auto storage = m_context.container->read(localStorageServiceProvider);
        auto copying = storage->copyVideoToAppStorage(temporary);
        stored = co_await std::move(copying);
    } catch (...) {
        failure = plainErrorText(std::current_exception());
    }
    if (!self) {
        if (!stored.isEmpty()) QFile::remove(stored);
        co_return;
    }
    if (failure) {
        showAppSnackBar(this, strings().videoRecordingFailed(*failure), AppSnackBarTone::error);
        setBusy(false);
        co_return;
    }
    removeCaptureFile(m_videoPath);
    CapturedMediaResult result;
    result.type = MediaType::video;
    result.path = stored;
    result.durationLabel = m_durationLabel;
    result.capturedAt = m_videoTime;
    result.placeName = m_videoPlace;
    QPointer<AppRouter> router = m_context.router;
    if (router && router->hosts(this)) router->pop(std::any(result));
}

// Minutes are not carried into hours: 75 gives 01:15 and 3725 gives 62:05. Two digits are the
// least, not the most, so 100 minutes print as 100:00.
QString CameraCapturePage::formatDuration(qint64 seconds) {
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// --- screen ----------------------------------------------------------------

QString CameraCapturePage::pageTitle() const {
    const AppStrings s = strings();
    // Cropping is tested first because m_photoPath is still set during a crop; refresh picks the
    // body in the same order.
    if (m_cropping) return s.cropPhoto();
    if (m_photoPath) return s.previewPhoto();
    if (m_videoPath) return s.previewVideo();
    if (m_captureMode == CameraCaptureMode::video) return s.recordVideo();
    return s.cameraCapture();
}

void CameraCapturePage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void CameraCapturePage::paintEvent(QPaintEvent*) {
    // The automatic background is switched off in the constructor, so this fill is what puts black
    // behind the bars and views.
    QPainter(this).fillRect(rect(), Qt::black);
}

// Sets only the labels that do not depend on the page's state; refresh writes the others in the
// new language.
void CameraCapturePage::retranslate() {
    const AppStrings s = strings();
    m_live->photoPill()->setLabel(s.photoMode());
    m_live->videoPill()->setLabel(s.videoMode());
    m_live->openSettingsButton()->setLabel(s.settingsTooltip());
    m_bottomBar->cancelCrop()->setLabel(s.cancelCrop());
    m_bottomBar->retakePhoto()->setLabel(s.retakePhoto());
    m_bottomBar->cropPhoto()->setLabel(s.cropPhoto());
    m_bottomBar->retakeVideo()->setLabel(s.retakeVideo());
    refresh();
}

// Rebuilds the visible state from the members alone and changes none of them, so it may be called
// at any time and repeatedly. Code that changes a flag without calling it leaves old handlers on
// the buttons.
void CameraCapturePage::refresh() {
    const AppStrings s = strings();
    m_topBar->setTitle(pageTitle());
    const bool captured = hasCapturedMedia();
    m_topBar->switchButton()->setVisible(m_cameras.size() >= 2 && !m_initializing && !m_busy &&
                                         !m_recording && !captured);

    // Each test excludes the ones before it, so exactly one of the four bodies is shown.
    const bool showCrop = m_cropping;
    const bool showPhoto = !showCrop && m_photoPath.has_value();
    const bool showVideo = !showCrop && !showPhoto && m_videoPath.has_value();
    const bool showLive = !showCrop && !showPhoto && !showVideo;
    m_crop->setVisible(showCrop);
    m_photoPanel->setVisible(showPhoto);
    m_videoPanel->setVisible(showVideo);
    m_live->setVisible(showLive);

    if (showPhoto) {
        m_photoPanel->setPhoto(QImage::fromData(m_displayedBytes));
        m_photoPanel->setCaption(s.previewPhoto());
    } else {
        m_photoPanel->setPhoto(QImage());
    }
    m_videoPanel->setVideo(showVideo ? *m_videoPath : QString());
    if (showVideo) {
        m_videoPanel->setCaption(m_durationLabel
                                     ? s.previewVideo() + QStringLiteral(" · ") + *m_durationLabel
                                     : s.previewVideo());
    }

    const bool modeSwitchable = !m_initializing && !m_busy && !m_recording && !captured;
    m_live->photoPill()->setSelected(m_captureMode == CameraCaptureMode::photo);
    m_live->videoPill()->setSelected(m_captureMode == CameraCaptureMode::video);
    m_live->photoPill()->setEnabled(modeSwitchable);
    m_live->videoPill()->setEnabled(modeSwitchable);
    // The order decides what wins: a start in progress hides an older error, and a refused
    // permission is told apart from other errors before the general message is used.
    if (m_initializing) {
        m_live->show(CameraLiveView::Status::initializing, s.cameraLoading());
    } else if (m_error && m_permissionKind) {
        m_live->show(CameraLiveView::Status::permissionRefused,
                     *m_permissionKind == PermissionKind::camera
                         ? s.cameraPermissionOpenSettings()
                         : s.microphonePermissionOpenSettings());
    } else if (m_error) {
        m_live->show(CameraLiveView::Status::failed, s.cameraInitializationFailed(*m_error));
    } else if (!m_cameras.isEmpty() && m_controller && m_controller->isInitialized()) {
        m_live->show(CameraLiveView::Status::preview, QString());
    } else {
        m_live->show(CameraLiveView::Status::noCamera, s.cameraUnavailable());
    }
    // The preview receives a bare pointer, so a release of m_controller has to be followed by a
    // refresh that hands over the null one.
    m_live->preview()->setController(m_controller.get());
    m_live->preview()->setRecording(m_recording, s.recordingVideo());

    CameraBottomBar* bar = m_bottomBar;
    bar->clear();
    // Builds a button's handler from a member function. A disabled action becomes an empty
    // function, which replaces whatever handler the last refresh had set.
    auto action = [this](bool enabled, void (CameraCapturePage::*run)()) -> std::function<void()> {
        if (!enabled) return {};
        return [this, run] { (this->*run)(); };
    };
    if (showCrop) {
        bar->cancelCrop()->setOnPressed(action(!m_busy, &CameraCapturePage::cancelCrop));
        bar->applyCrop()->setLabel(m_busy ? s.croppingPhoto() : s.applyCrop());
        bar->applyCrop()->setLoading(m_busy);
        bar->applyCrop()->setOnPressed(action(!m_busy, &CameraCapturePage::applyCrop));
        bar->cancelCrop()->show();
        bar->applyCrop()->show();
    } else if (showPhoto) {
        bar->retakePhoto()->setOnPressed(action(!m_busy, &CameraCapturePage::retakePhoto));
        bar->cropPhoto()->setOnPressed(action(!m_busy, &CameraCapturePage::startCropping));
        bar->usePhoto()->setLabel(m_busy ? s.saving() : s.usePhoto());
        bar->usePhoto()->setLoading(m_busy);
        bar->usePhoto()->setOnPressed(action(!m_busy, &CameraCapturePage::usePhoto));
        bar->retakePhoto()->show();
        bar->cropPhoto()->show();
        bar->usePhoto()->show();
    } else if (showVideo) {
        bar->retakeVideo()->setOnPressed(action(!m_busy, &CameraCapturePage::retakeVideo));
        bar->useVideo()->setLabel(m_busy ? s.saving() : s.useVideo());
        bar->useVideo()->setLoading(m_busy);
        bar->useVideo()->setOnPressed(action(!m_busy, &CameraCapturePage::useVideo));
        bar->retakeVideo()->show();
        bar->useVideo()->show();
    } else {
        ActionButton* shutter = bar->shutter();
        shutter->setLoading(m_busy);
        // Only the stop state sets the danger look, so it is reset on every pass before the
        // branches.
        shutter->setDanger(false);
        // Comes before the mode branches, so a press cannot start or stop anything while a capture
        // or a stop is being finished.
        if (m_busy) {
            shutter->setLabel(s.saving());
            shutter->setOnPressed({});
        } else if (m_captureMode == CameraCaptureMode::video && m_recording) {
            shutter->setLabel(s.stopVideoRecording());
            shutter->setGlyph(AppGlyph::stop);
            shutter->setDanger(true);
            shutter->setOnPressed(action(true, &CameraCapturePage::stopVideoRecording));
        } else if (m_captureMode == CameraCaptureMode::video) {
            shutter->setLabel(s.startVideoRecording());
            shutter->setGlyph(AppGlyph::videocam);
            shutter->setOnPressed(
                action(canStartVideoRecording(), &CameraCapturePage::startVideoRecording));
        } else {
            shutter->setLabel(s.takePhoto());
            shutter->setGlyph(AppGlyph::camera);
            shutter->setOnPressed(action(canCapturePhoto(), &CameraCapturePage::capturePhoto));
        }
        shutter->show();
    }
}

QWidget* createCameraCapturePage(const PageContext& context) {
    const CameraCaptureMode mode = cameraLocationWantsVideo(context.match.query)
                                       ? CameraCaptureMode::video
                                       : CameraCaptureMode::photo;
    // The page is created without a parent, so the caller has to take it over.
    return new CameraCapturePage(mode, context);
}

bool cameraLocationWantsVideo(const QUrlQuery& query) {
    // The comparison is exact: mode=video opens the recorder, while a missing mode or another
    // spelling such as Video gives the photo mode.
    return query.queryItemValue(QStringLiteral("mode")) == QLatin1String("video");
}

}  // namespace velmora

#include "camera_capture_page.moc"
