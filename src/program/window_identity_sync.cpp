#include "program/window_identity_sync.h"

#include "core/container/app_container.h"
#include "program/app_shell_providers.h"
#include "core/localization/app_strings.h"
#include "kit/theme_hub.h"
#include "core/container/guarded_task.h"
#include "core/platform/method_channel.h"
#include "core/identity/app_icon_providers.h"
#include "core/settings/settings_providers.h"

#include <QTimer>
#include <QVariantMap>

namespace velmora {

WindowIdentitySync::WindowIdentitySync(AppContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container), m_child(child) {
    setObjectName(QStringLiteral("window-identity-sync"));
    if (child) child->setParent(this);
    m_container.observe(appDisplayNameControllerProvider, this, [this] { scheduleSync(); });
    m_container.observe(appIconControllerProvider, this, [this] { scheduleSync(); });
    connect(&ThemeHub::instance(), &ThemeHub::themeChanged, this, [this] { scheduleSync(); });
    scheduleSync();
}

void WindowIdentitySync::resizeEvent(QResizeEvent*) {
    if (m_child) m_child->setGeometry(rect());
}

void WindowIdentitySync::scheduleSync() {
    if (m_scheduled) return;
    m_scheduled = true;
    // After the frame that shows the change.
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        launchGuarded(this, sync());
    });
}

QCoro::Task<void> WindowIdentitySync::sync() {
    QPointer<WindowIdentitySync> self(this);
    co_await syncWindow();
    if (self) co_await syncBuildIcon();
}

QCoro::Task<void> WindowIdentitySync::syncBuildIcon() {
    QPointer<WindowIdentitySync> self(this);
    const AppIconSelection icon = resolveAppIconSelection(m_container.read(appIconControllerProvider)->state());
    if (icon.iconFilePath.trimmed().isEmpty()) co_return;
    const QString key = icon.cacheKey();
    if (m_lastBuildIconKey == key) co_return;
    auto service = m_container.read(macosBuildIdentityServiceProvider);
    if (!service->canSyncBuildIcon()) co_return;
    try {
        co_await service->applyBuildIcon(icon);
    } catch (...) {
        // Not shown to anyone; the next change tries again.
        co_return;
    }
    if (self) m_lastBuildIconKey = key;
}

QCoro::Task<void> WindowIdentitySync::syncWindow() {
    QPointer<WindowIdentitySync> self(this);
    const QString title = resolveAppDisplayName(m_container.read(appDisplayNameControllerProvider)->state(),
                                                AppStrings::current());
    const AppIconSelection icon = resolveAppIconSelection(m_container.read(appIconControllerProvider)->state());
    const QString iconPath = icon.iconFilePath.trimmed();
    const std::optional<QString> iconKey = iconPath.isEmpty() ? std::nullopt : std::optional(icon.cacheKey());
    const bool dark = ThemeHub::current().isDark();
    if (m_lastTitle == title && m_lastIconKeyState && *m_lastIconKeyState == iconKey && m_lastDarkFrame == dark) {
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
    m_lastTitle = title;
    m_lastIconKeyState = iconKey;
    m_lastIconKey = iconKey;
    m_lastDarkFrame = dark;
}

}  // namespace velmora
