#pragma once

#include <QString>

#include <array>
#include <optional>

namespace velmora {

// The nine colour themes, in the order the settings page offers them. The
// stored form is the value's name.
enum class DiaryThemePreset {
    daylight,
    girlPink,
    barbieShockPink,
    kidPink,
    happyBoy,
    night,
    cyberpunk,
    hacker,
    spaceLines,
};

inline constexpr std::array<DiaryThemePreset, 9> allDiaryThemePresets = {
    DiaryThemePreset::daylight, DiaryThemePreset::girlPink,  DiaryThemePreset::barbieShockPink,
    DiaryThemePreset::kidPink,  DiaryThemePreset::happyBoy,  DiaryThemePreset::night,
    DiaryThemePreset::cyberpunk, DiaryThemePreset::hacker,   DiaryThemePreset::spaceLines,
};

inline constexpr DiaryThemePreset defaultDiaryThemePreset = DiaryThemePreset::daylight;

QString toName(DiaryThemePreset preset);
// Exact, case-sensitive match of a stored name; nothing for any other text.
std::optional<DiaryThemePreset> diaryThemePresetFromName(const QString& name);

}  // namespace velmora
