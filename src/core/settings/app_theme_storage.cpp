/*
 * Keeps the chosen theme as one name in a small JSON file and falls back to the default theme when
 * it finds no usable name.
 */
#include "core/settings/app_theme_storage.h"

#include "core/platform/settings_folder.h"
#include "core/settings/settings_json.h"

namespace velmora {

QCoro::Task<DiaryThemePreset> AppThemeStorage::read() {
    const auto object = SettingsFolder::readObject(QString::fromLatin1(fileName));
    if (!object) co_return defaultDiaryThemePreset;
    const auto name = settings_json::string(*object, "theme");
    co_return name ? diaryThemePresetFromName(*name).value_or(defaultDiaryThemePreset)
                   : defaultDiaryThemePreset;
}

QCoro::Task<void> AppThemeStorage::write(DiaryThemePreset preset) {
    // Starts from an empty object rather than the stored one, so the theme is the only key handed
    // to the write.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["theme"] = settings_json::utf8(toName(preset));
    SettingsFolder::writeObject(QString::fromLatin1(fileName), object);
    co_return;
}

}  // namespace velmora
