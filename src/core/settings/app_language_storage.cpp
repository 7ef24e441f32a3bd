/*
 * Reads and writes the language setting as one name in a small JSON file.
 */
#include "core/settings/app_language_storage.h"

#include "core/platform/settings_folder.h"
#include "core/settings/settings_json.h"

namespace velmora {

QCoro::Task<AppLanguage> AppLanguageStorage::read() {
    const auto object = SettingsFolder::readObject(QString::fromLatin1(fileName));
    if (!object) co_return AppLanguage::system;
    const auto name = settings_json::string(*object, "language");
    // Two fallbacks meet here: no usable text under the key, and a text that names no language.
    co_return name ? appLanguageFromName(*name).value_or(AppLanguage::system) : AppLanguage::system;
}

QCoro::Task<void> AppLanguageStorage::write(AppLanguage language) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["language"] = settings_json::utf8(toName(language));
    SettingsFolder::writeObject(QString::fromLatin1(fileName), object);
    // Makes this function a coroutine, so an exception from the write above reaches the caller
    // when the task is awaited.
    co_return;
}

}  // namespace velmora
