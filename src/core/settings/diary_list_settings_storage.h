#pragma once

#include <qcoro/qcorotask.h>

namespace velmora {

// diary_list_settings.json, read, changed and written back; only the value
// false of "show_visual_media" is ever stored, and the file goes away when
// nothing is left in it.
class DiaryListSettingsStorage {
public:
    static constexpr const char* fileName = "diary_list_settings.json";

    virtual ~DiaryListSettingsStorage() = default;
    // true unless the file holds the JSON boolean false.
    virtual QCoro::Task<bool> readShowVisualMedia();
    virtual QCoro::Task<void> writeShowVisualMedia(bool show);
};

}  // namespace velmora
