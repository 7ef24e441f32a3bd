/*
 * Converts the passcode settings between their state struct and a JSON object in the settings
 * folder. Reading accepts only a complete, enabled entry and otherwise gives the empty state.
 * Writing goes by hasPassword, so a disabled or incomplete state is saved as enabled false without
 * salt or hash.
 */
#include "core/settings/password_settings_storage.h"

#include "core/platform/settings_folder.h"
#include "core/settings/settings_json.h"

namespace velmora {

QCoro::Task<PasswordSettingsState> PasswordSettingsStorage::read() {
    const auto object = SettingsFolder::readObject(QString::fromLatin1(fileName));
    if (!object) co_return PasswordSettingsState::empty();
    const auto enabled = object->find("enabled");
    const auto salt = settings_json::string(*object, "salt");
    const auto hash = settings_json::string(*object, "password_hash");
    // The end test has to come first, since an end iterator must not be dereferenced by the type
    // check and get after it.
    if (enabled == object->end() || !enabled->is_boolean() || !enabled->get<bool>() || !salt || !hash) {
        co_return PasswordSettingsState::empty();
    }
    // Trimming turns a salt or hash of spaces into an empty one, so hasPassword is false for it
    // although enabled is true.
    co_return PasswordSettingsState{true, salt->trimmed(), hash->trimmed()};
}

QCoro::Task<void> PasswordSettingsStorage::write(PasswordSettingsState state) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    const bool hasPassword = state.hasPassword();
    object["enabled"] = hasPassword;
    if (hasPassword) {
        object["salt"] = settings_json::utf8(state.salt);
        object["password_hash"] = settings_json::utf8(state.passwordHash);
    }
    SettingsFolder::writeObject(QString::fromLatin1(fileName), object);
    co_return;
}

}  // namespace velmora
