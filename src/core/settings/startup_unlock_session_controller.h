#pragma once

#include "core/settings/password_settings_storage.h"
#include "core/container/state_holder.h"

#include <memory>

namespace velmora {

// Whether this run is unlocked (entry startupUnlockSessionControllerProvider).
// It starts locked when a passcode is stored and nothing locks it again.
class StartupUnlockSessionController : public AsyncNotifier<bool> {
public:
    explicit StartupUnlockSessionController(std::shared_ptr<PasswordSettingsStorage> storage);

    // Checks the typed passcode against the file as it is now; without a
    // stored passcode the session simply unlocks. No limit on attempts.
    QCoro::Task<bool> unlock(QString password);
    // After the passcode was set, changed or turned off in this run.
    void keepUnlocked();

protected:
    QCoro::Task<bool> build() override;

private:
    std::shared_ptr<PasswordSettingsStorage> m_storage;
};

}  // namespace velmora
