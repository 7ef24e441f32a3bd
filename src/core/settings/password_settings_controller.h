#pragma once

#include "core/settings/password_settings_storage.h"
#include "core/settings/preference_controller.h"

#include <memory>

namespace velmora {

// The stored passcode settings (entry passwordSettingsControllerProvider).
// Every change hashes with a fresh salt, publishes the new state at once and
// restores the previous one when the write fails.
class PasswordSettingsController : public PreferenceController<PasswordSettingsState> {
public:
    explicit PasswordSettingsController(std::shared_ptr<PasswordSettingsStorage> storage);

    QCoro::Task<void> setPassword(QString password);
    // Throws PasswordSettingsException (nothing changes) when a passcode is set
    // and currentPassword does not match it.
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<void> disablePassword();

protected:
    QCoro::Task<PasswordSettingsState> build() override;

private:
    // The loaded state, or the file's when none is loaded.
    QCoro::Task<PasswordSettingsState> currentState();
    QCoro::Task<void> store(PasswordSettingsState next, PasswordSettingsState previous);

    std::shared_ptr<PasswordSettingsStorage> m_storage;
};

}  // namespace velmora
