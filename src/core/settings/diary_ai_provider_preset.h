#pragma once

#include <QString>

#include <array>
#include <optional>

namespace velmora {

// The chat-completions providers the settings page offers, in that order.
enum class DiaryAiProviderPreset { dashScope, openAi, anthropic, gemini, openRouter, custom };

inline constexpr std::array<DiaryAiProviderPreset, 6> allDiaryAiProviderPresets = {
    DiaryAiProviderPreset::dashScope, DiaryAiProviderPreset::openAi,
    DiaryAiProviderPreset::anthropic, DiaryAiProviderPreset::gemini,
    DiaryAiProviderPreset::openRouter, DiaryAiProviderPreset::custom,
};

// The stored id ("dashscope", "openai", ...).
QString toId(DiaryAiProviderPreset preset);
// The label, the same in both languages.
QString displayLabel(DiaryAiProviderPreset preset);
// An HTTPS address ending with "/"; empty for custom.
QString defaultBaseUrl(DiaryAiProviderPreset preset);
// Empty for custom.
QString defaultModel(DiaryAiProviderPreset preset);

// The preset whose id equals the trimmed, lower-cased text; custom for no id
// or an unknown one.
DiaryAiProviderPreset diaryAiProviderPresetFromId(const std::optional<QString>& presetId);

}  // namespace velmora
