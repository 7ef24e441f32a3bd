/*
 * Converts colour themes to their stored names and back, using one table of names for both
 * directions.
 */
#include "core/settings/diary_theme_preset.h"

namespace velmora {

QString toName(DiaryThemePreset preset) {
    switch (preset) {
    case DiaryThemePreset::daylight: return QStringLiteral("daylight");
    case DiaryThemePreset::girlPink: return QStringLiteral("girlPink");
    case DiaryThemePreset::barbieShockPink: return QStringLiteral("barbieShockPink");
    case DiaryThemePreset::kidPink: return QStringLiteral("kidPink");
    case DiaryThemePreset::happyBoy: return QStringLiteral("happyBoy");
    case DiaryThemePreset::night: return QStringLiteral("night");
    case DiaryThemePreset::cyberpunk: return QStringLiteral("cyberpunk");
    case DiaryThemePreset::hacker: return QStringLiteral("hacker");
    case DiaryThemePreset::spaceLines: return QStringLiteral("spaceLines");
    }
    // Only a value outside the enumerators gets here; it takes the default theme's name.
    return QStringLiteral("daylight");
}

std::optional<DiaryThemePreset> diaryThemePresetFromName(const QString& name) {
    // Searches the array, so a theme missing from it would be saved by name but not found again on
    // loading. The spelling must match: "GirlPink" finds nothing.
    for (DiaryThemePreset preset : allDiaryThemePresets) {
        if (toName(preset) == name) return preset;
    }
    return std::nullopt;
}

}  // namespace velmora
