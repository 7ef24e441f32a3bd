/*
 * Decides whether the run is unlocked by reading the passcode storage directly. The state starts
 * as unlocked only when no passcode is stored; after that unlock publishes the result of each
 * check, and keepUnlocked publishes true without a check.
 */
#include "core/settings/startup_unlock_session_controller.h"

namespace velmora {

StartupUnlockSessionController::StartupUnlockSessionController(std::shared_ptr<PasswordSettingsStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<bool> StartupUnlockSessionController::build() {
    const PasswordSettingsState stored = co_await m_storage->read();
    co_return !stored.hasPassword();
}

QCoro::Task<bool> StartupUnlockSessionController::unlock(QString password) {
    auto storage = m_storage;
    // The controller may be destroyed while the read is pending; the local storage pointer keeps
    // the read valid, and this guard skips publishing on a deleted object.
    QPointer<StateHolderBase> self(this);
    const PasswordSettingsState stored = co_await storage->read();
    const bool unlocked = !stored.hasPassword() || verifyPassword(password, stored);
    if (self) setState(AsyncValue<bool>::data(unlocked));
    co_return unlocked;
}

void StartupUnlockSessionController::keepUnlocked() { setState(AsyncValue<bool>::data(true)); }

}  // namespace velmora
