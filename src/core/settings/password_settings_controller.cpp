/*
 * Keeps the passcode settings as published state and turns set, change and disable requests into
 * stored changes. Each request takes the previous state from currentState, builds the next one and
 * hands both to store, where applyChange publishes, writes and rolls back. The previous state has
 * to be fetched before anything is published, because it is what a failed write restores.
 */
#include "core/settings/password_settings_controller.h"

namespace velmora {

PasswordSettingsController::PasswordSettingsController(std::shared_ptr<PasswordSettingsStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<PasswordSettingsState> PasswordSettingsController::build() { co_return co_await m_storage->read(); }

QCoro::Task<PasswordSettingsState> PasswordSettingsController::currentState() {
    // While loading or after a failed load there is no value, so the file is read; if that throws,
    // the request ends before anything has changed.
    if (state().hasValue()) co_return state().value();
    co_return co_await m_storage->read();
}

QCoro::Task<void> PasswordSettingsController::store(PasswordSettingsState next, PasswordSettingsState previous) {
    auto storage = m_storage;
    // The closure holds the storage and its own copy of next, so the write does not need this
    // controller to stay alive.
    auto task = applyChange(next, previous, [storage, next] { return storage->write(next); });
    co_await std::move(task);
}

QCoro::Task<void> PasswordSettingsController::setPassword(QString password) {
    const PasswordSettingsState previous = co_await currentState();
    const PasswordHashData hashed = hashPassword(password);
    auto task = store(PasswordSettingsState{true, hashed.salt, hashed.hash}, previous);
    co_await std::move(task);
}

QCoro::Task<void> PasswordSettingsController::changePassword(QString currentPassword, QString newPassword) {
    const PasswordSettingsState previous = co_await currentState();
    // Without a stored passcode currentPassword is not looked at, and the call works like
    // setPassword.
    if (previous.hasPassword() && !verifyPassword(currentPassword, previous)) {
        throw PasswordSettingsException(PasswordSettingsFailure::invalidCurrentPassword);
    }
    const PasswordHashData hashed = hashPassword(newPassword);
    auto task = store(PasswordSettingsState{true, hashed.salt, hashed.hash}, previous);
    co_await std::move(task);
}

QCoro::Task<void> PasswordSettingsController::disablePassword() {
    const PasswordSettingsState previous = co_await currentState();
    auto task = store(PasswordSettingsState::empty(), previous);
    co_await std::move(task);
}

}  // namespace velmora
