#pragma once

#include "core/settings/diary_ai_provider_preset.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

// What the AI client needs to reach the user's chat-completions provider.
// Fields hold the texts as typed; the normalized* getters give what is used.
class DiaryAiProviderConfig {
public:
    // The default configuration (DashScope with its defaults, no key).
    DiaryAiProviderConfig();
    DiaryAiProviderConfig(QString presetId, QString baseUrl, QString model,
                          std::optional<QString> apiKey = std::nullopt);

    // A preset's defaults without a key; forPreset() is the default
    // configuration of the program (DashScope).
    static DiaryAiProviderConfig forPreset(
        DiaryAiProviderPreset preset = DiaryAiProviderPreset::dashScope);

    const QString& presetId() const { return m_presetId; }
    DiaryAiProviderPreset preset() const { return diaryAiProviderPresetFromId(m_presetId); }
    const QString& baseUrl() const { return m_baseUrl; }
    const QString& model() const { return m_model; }
    const std::optional<QString>& apiKey() const { return m_apiKey; }

    // Trimmed; blank falls back to the preset's default.
    QString normalizedBaseUrl() const;
    QString normalizedModel() const;
    // Trimmed; nothing when missing or blank.
    std::optional<QString> normalizedApiKey() const;

    // The form that is stored: same preset id, normalised texts and key.
    DiaryAiProviderConfig normalized() const;

    // Replaces what is given; the key may also be cleared with
    // std::optional<QString>() inside the outer optional.
    DiaryAiProviderConfig copyWith(std::optional<QString> baseUrl = std::nullopt,
                                   std::optional<QString> model = std::nullopt,
                                   std::optional<std::optional<QString>> apiKey = std::nullopt) const;

    // Reads the keys of the AI settings file: the older "dashscope_api_key" as a
    // fallback for the key, and DashScope when no preset, base URL or model key
    // is present at all (a file from before presets existed).
    static DiaryAiProviderConfig fromJson(const nlohmann::ordered_json& object);
    // "ai_provider_preset" (canonical id), "ai_base_url", "ai_model" and, only
    // with a key, "ai_api_key".
    nlohmann::ordered_json toJson() const;

    bool operator==(const DiaryAiProviderConfig& other) const = default;

private:
    QString m_presetId;
    QString m_baseUrl;
    QString m_model;
    std::optional<QString> m_apiKey;
};

}  // namespace velmora
