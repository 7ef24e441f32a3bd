/*
 * Keeps the display name as a single key of a JSON object in the settings folder, and removes the
 * file instead of storing a blank name.
 */
#include "core/identity/app_display_name_storage.h"

#include "core/platform/settings_folder.h"
#include "core/settings/settings_json.h"

namespace velmora {

QCoro::Task<std::optional<QString>> AppDisplayNameStorage::read() {
    const auto object = SettingsFolder::readObject(QString::fromLatin1(fileName));
    if (!object) co_return std::nullopt;
    co_return settings_json::trimmedText(*object, "app_display_name");
}

QCoro::Task<void> AppDisplayNameStorage::write(std::optional<QString> name) {
    // Joins the absent and the blank name into one empty string, so both take the removing branch.
    const QString trimmed = name ? name->trimmed() : QString();
    if (trimmed.isEmpty()) {
        SettingsFolder::remove(QString::fromLatin1(fileName));
        co_return;
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["app_display_name"] = settings_json::utf8(trimmed);
    SettingsFolder::writeObject(QString::fromLatin1(fileName), object);
}

}  // namespace velmora
