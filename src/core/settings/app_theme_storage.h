#pragma once

#include "core/settings/diary_theme_preset.h"

#include <qcoro/qcorotask.h>

namespace velmora {

// theme_settings.json: {"theme": "<DiaryThemePreset name>"}.
class AppThemeStorage {
public:
    static constexpr const char* fileName = "theme_settings.json";

    virtual ~AppThemeStorage() = default;
    // daylight for a missing or malformed file or an unknown name (names match
    // exactly); throws when the file cannot be read.
    virtual QCoro::Task<DiaryThemePreset> read();
    virtual QCoro::Task<void> write(DiaryThemePreset preset);
};

}  // namespace velmora
