/*
 * Maps each provider preset to its stored id, label, default address and default model, and maps a
 * stored id back to its preset. The lookup by id compares against toId, so both directions share
 * one table of ids. Custom is the catch-all: unknown ids lead to it, and it has no default address
 * or model. A new preset needs a case in each switch and an entry in the array of all presets, or
 * the lookup cannot find it.
 */
#include "core/settings/diary_ai_provider_preset.h"

namespace velmora {

// These texts are written to the settings file, so changing one makes files saved with the old
// text load as custom. They must stay lower-case, because the lookup lower-cases its input before
// comparing.
QString toId(DiaryAiProviderPreset preset) {
    switch (preset) {
    case DiaryAiProviderPreset::dashScope: return QStringLiteral("dashscope");
    case DiaryAiProviderPreset::openAi: return QStringLiteral("openai");
    case DiaryAiProviderPreset::anthropic: return QStringLiteral("anthropic");
    case DiaryAiProviderPreset::gemini: return QStringLiteral("gemini");
    case DiaryAiProviderPreset::openRouter: return QStringLiteral("openrouter");
    case DiaryAiProviderPreset::custom: return QStringLiteral("custom");
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return QStringLiteral("custom");
}

QString displayLabel(DiaryAiProviderPreset preset) {
    switch (preset) {
    case DiaryAiProviderPreset::dashScope: return QStringLiteral("Qwen / DashScope");
    case DiaryAiProviderPreset::openAi: return QStringLiteral("OpenAI");
    case DiaryAiProviderPreset::anthropic: return QStringLiteral("Claude (compat)");
    case DiaryAiProviderPreset::gemini: return QStringLiteral("Gemini (compat)");
    case DiaryAiProviderPreset::openRouter: return QStringLiteral("OpenRouter");
    case DiaryAiProviderPreset::custom: return QStringLiteral("Custom");
    }
    return QStringLiteral("Custom");
}

QString defaultBaseUrl(DiaryAiProviderPreset preset) {
    switch (preset) {
    case DiaryAiProviderPreset::dashScope:
        return QStringLiteral("https://dashscope.aliyuncs.com/compatible-mode/v1/");
    case DiaryAiProviderPreset::openAi: return QStringLiteral("https://api.openai.com/v1/");
    case DiaryAiProviderPreset::anthropic: return QStringLiteral("https://api.anthropic.com/v1/");
    case DiaryAiProviderPreset::gemini:
        return QStringLiteral("https://generativelanguage.googleapis.com/v1beta/openai/");
    case DiaryAiProviderPreset::openRouter: return QStringLiteral("https://openrouter.ai/api/v1/");
    case DiaryAiProviderPreset::custom: break;
    }
    // Custom ends here with an empty text, so a blank custom address stays blank even after
    // normalising.
    return QString();
}

QString defaultModel(DiaryAiProviderPreset preset) {
    switch (preset) {
    case DiaryAiProviderPreset::dashScope: return QStringLiteral("qwen-plus");
    case DiaryAiProviderPreset::openAi: return QStringLiteral("gpt-4.1-mini");
    case DiaryAiProviderPreset::anthropic: return QStringLiteral("claude-sonnet-4-5");
    case DiaryAiProviderPreset::gemini: return QStringLiteral("gemini-2.5-flash");
    case DiaryAiProviderPreset::openRouter: return QStringLiteral("openai/gpt-4.1-mini");
    case DiaryAiProviderPreset::custom: break;
    }
    return QString();
}

DiaryAiProviderPreset diaryAiProviderPresetFromId(const std::optional<QString>& presetId) {
    if (!presetId) return DiaryAiProviderPreset::custom;
    // " OpenAI " becomes "openai" and finds openAi, while "claude" matches no id and ends as
    // custom, because display labels are not searched.
    const QString wanted = presetId->trimmed().toLower();
    for (DiaryAiProviderPreset preset : allDiaryAiProviderPresets) {
        if (toId(preset) == wanted) return preset;
    }
    return DiaryAiProviderPreset::custom;
}

}  // namespace velmora
