/*
 * Sends the resolved display name, icon path and dark flag to the host over a method channel, and
 * hands the icon to two build identity writers. Changes of name, icon or theme meet in
 * scheduleSync(), which folds a burst into one pass; that pass does the window part first and then
 * starts a delay timer for the build icon. Each stage remembers what was last applied, skips equal
 * input and records new input only after success. The widget can be destroyed during a co_await,
 * so a QPointer is checked before members are touched again.
 */
#include "program/window_identity_sync.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/identity/app_icon_providers.h"
#include "core/localization/app_strings.h"
#include "core/platform/method_channel.h"
#include "core/settings/settings_providers.h"
#include "kit/theme_hub.h"
#include "program/app_shell_providers.h"

#include <QTimer>
#include <QVariantMap>

namespace velmora {
namespace {

constexpr int kBuildIconDelayMs = 1500;

}  // namespace

WindowIdentitySync::WindowIdentitySync(AppContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container), m_child(child) {
    setObjectName(QStringLiteral("window-identity-sync"));
    if (child) child->setParent(this);
    m_container.observe(appDisplayNameControllerProvider, this, [this] { scheduleSync(); });
    m_container.observe(appIconControllerProvider, this, [this] { scheduleSync(); });
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { scheduleSync(); });
    // Rendering the build's icon files takes a core for tens of milliseconds:
    // it waits until the start (or the change) has settled.
    m_buildIconTimer = new QTimer(this);
    m_buildIconTimer->setSingleShot(true);
    m_buildIconTimer->setInterval(kBuildIconDelayMs);
    connect(m_buildIconTimer, &QTimer::timeout, this,
            [this] { launchGuarded(this, syncBuildIcon()); });
    scheduleSync();
}

void WindowIdentitySync::resizeEvent(QResizeEvent*) {
    // No layout manages the child, so it is stretched here by hand. The QPointer turns null if the
    // child is deleted elsewhere.
    if (m_child) m_child->setGeometry(rect());
}

void WindowIdentitySync::scheduleSync() {
    if (m_scheduled) return;
    m_scheduled = true;
    // After the frame that shows the change.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the pass runs, so a change that arrives while the pass is suspended
        // queues another one instead of being lost.
        m_scheduled = false;
        launchGuarded(this, syncWindowThenBuildIconLater());
    });
}

QCoro::Task<void> WindowIdentitySync::syncWindowThenBuildIconLater() {
    QPointer<WindowIdentitySync> self(this);
    co_await syncWindow();
    // Starting a running timer restarts it: window passes that end at 0 ms and 1000 ms lead to one
    // build icon run, at about 2500 ms.
    if (self) m_buildIconTimer->start();
}

QCoro::Task<void> WindowIdentitySync::sync() {
    QPointer<WindowIdentitySync> self(this);
    co_await syncWindow();
    if (self) co_await syncBuildIcon();
}

namespace {

// Writes the icon into one build's resources once per start and after each
// change; failures are not shown to anyone and the next change tries again.
template <class Writer>
QCoro::Task<void> syncOneBuildIcon(QPointer<WindowIdentitySync> self,
                                   std::shared_ptr<Writer> writer, AppIconSelection icon,
                                   std::optional<QString>* lastKey) {
    const QString key = icon.cacheKey();
    if (*lastKey == key) co_return;
    if (!writer->canSyncBuildIcon()) co_return;
    try {
        co_await writer->applyBuildIcon(icon);
    } catch (...) {
        co_return;
    }
    // The pointer aims at a member of the widget, so it may be written after the await only while
    // the widget still exists.
    if (self) *lastKey = key;
}

}  // namespace

QCoro::Task<void> WindowIdentitySync::syncBuildIcon() {
    QPointer<WindowIdentitySync> self(this);
    const AppIconSelection icon =
        resolveAppIconSelection(m_container.read(appIconControllerProvider)->state());
    // Without an icon file neither writer is called, and both remembered keys stay as they were.
    if (icon.iconFilePath.trimmed().isEmpty()) co_return;
    auto macos = m_container.read(macosBuildIdentityServiceProvider);
    auto linuxWriter = m_container.read(linuxBuildIdentityServiceProvider);
    QCoro::Task<void> macosWrite = syncOneBuildIcon(self, macos, icon, &m_lastBuildIconKey);
    co_await std::move(macosWrite);
    // Has to come before the second call, which reads m_container's result and takes the address
    // of a member.
    if (!self) co_return;
    QCoro::Task<void> linuxWrite =
        syncOneBuildIcon(self, linuxWriter, icon, &m_lastLinuxBuildIconKey);
    co_await std::move(linuxWrite);
}

QCoro::Task<void> WindowIdentitySync::syncWindow() {
    QPointer<WindowIdentitySync> self(this);
    const QString title = resolveAppDisplayName(
        m_container.read(appDisplayNameControllerProvider)->state(), AppStrings::current());
    const AppIconSelection icon =
        resolveAppIconSelection(m_container.read(appIconControllerProvider)->state());
    const QString iconPath = icon.iconFilePath.trimmed();
    const std::optional<QString> iconKey =
        iconPath.isEmpty() ? std::nullopt : std::optional(icon.cacheKey());
    const bool dark = ThemeHub::current().isDark();
    // The outer optional tells whether the host has accepted anything yet, the inner one whether
    // that state had an icon. After a first pass without an icon it holds an inner nullopt, so an
    // equal second pass sends nothing.
    if (m_lastTitle == title && m_lastIconKeyState && *m_lastIconKeyState == iconKey &&
        m_lastDarkFrame == dark) {
        co_return;
    }
    QVariantMap arguments{{QStringLiteral("title"), title},
                          {QStringLiteral("iconPath"), iconPath},
                          {QStringLiteral("preferDarkFrame"), dark}};
    try {
        co_await MethodChannel(QStringLiteral("velmora/window_identity"))
            .invokeMethod(QStringLiteral("applyWindowIdentity"), arguments);
    } catch (...) {
        // No host side or a host error: remember nothing, the next change retries.
        co_return;
    }
    if (!self) co_return;
    // These are the values read before the await, so a change made during the call still differs
    // on the next pass.
    m_lastTitle = title;
    m_lastIconKeyState = iconKey;
    m_lastIconKey = iconKey;
    m_lastDarkFrame = dark;
}

}  // namespace velmora
