/*
 * Stores whether diary lists show visual media, keeping a key in the file only while the answer is
 * no.
 */
#include "core/settings/diary_list_settings_storage.h"

#include "core/platform/settings_folder.h"
#include "core/settings/settings_json.h"
#include "core/settings/settings_object.h"

namespace velmora {

namespace {
constexpr const char* showVisualMediaKey = "show_visual_media";
}

QCoro::Task<bool> DiaryListSettingsStorage::readShowVisualMedia() {
    const auto object = readSettingsObject(QString::fromLatin1(fileName));
    co_return settings_json::boolean(object, showVisualMediaKey, true);
}

QCoro::Task<void> DiaryListSettingsStorage::writeShowVisualMedia(bool show) {
    auto object = readSettingsObject(QString::fromLatin1(fileName));
    if (show) {
        // A missing key reads as true, so erasing it turns previews on; if it was the only key,
        // the object is now empty.
        object.erase(showVisualMediaKey);
    } else {
        object[showVisualMediaKey] = false;
    }
    writeSettingsObject(QString::fromLatin1(fileName), object);
    co_return;
}

}  // namespace velmora
