/*
 * Holds one provider configuration as typed and derives from it the texts that are used and
 * stored. The raw fields may be blank or padded; the normalising getters trim them and fill blanks
 * from the preset, which is looked up from the id on each call. Writing to JSON uses those
 * getters, while reading trims the texts and fills missing ones from the preset right away.
 */
#include "core/settings/diary_ai_provider_config.h"

#include "core/settings/settings_json.h"

namespace velmora {

// Delegates to a copy of the preset's defaults; forPreset uses the other constructor, so this does
// not recurse.
DiaryAiProviderConfig::DiaryAiProviderConfig()
    : DiaryAiProviderConfig(forPreset(DiaryAiProviderPreset::dashScope)) {}

DiaryAiProviderConfig::DiaryAiProviderConfig(QString presetId, QString baseUrl, QString model,
                                             std::optional<QString> apiKey)
    : m_presetId(std::move(presetId)),
      m_baseUrl(std::move(baseUrl)),
      m_model(std::move(model)),
      m_apiKey(std::move(apiKey)) {}

DiaryAiProviderConfig DiaryAiProviderConfig::forPreset(DiaryAiProviderPreset preset) {
    return DiaryAiProviderConfig(toId(preset), defaultBaseUrl(preset), defaultModel(preset));
}

QString DiaryAiProviderConfig::normalizedBaseUrl() const {
    const QString trimmed = m_baseUrl.trimmed();
    return trimmed.isEmpty() ? defaultBaseUrl(preset()) : trimmed;
}

QString DiaryAiProviderConfig::normalizedModel() const {
    const QString trimmed = m_model.trimmed();
    return trimmed.isEmpty() ? defaultModel(preset()) : trimmed;
}

std::optional<QString> DiaryAiProviderConfig::normalizedApiKey() const {
    if (!m_apiKey) return std::nullopt;
    QString trimmed = m_apiKey->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

DiaryAiProviderConfig DiaryAiProviderConfig::normalized() const {
    // The preset id is passed on exactly as held; only toJson turns it into the canonical one.
    return DiaryAiProviderConfig(m_presetId, normalizedBaseUrl(), normalizedModel(), normalizedApiKey());
}

DiaryAiProviderConfig DiaryAiProviderConfig::copyWith(std::optional<QString> baseUrl,
                                                      std::optional<QString> model,
                                                      std::optional<std::optional<QString>> apiKey) const {
    // An empty text counts as given and replaces the old one; it becomes the preset's default only
    // on normalising. The preset id cannot be changed here.
    return DiaryAiProviderConfig(m_presetId, baseUrl ? *baseUrl : m_baseUrl, model ? *model : m_model,
                                 apiKey ? *apiKey : m_apiKey);
}

DiaryAiProviderConfig DiaryAiProviderConfig::fromJson(const nlohmann::ordered_json& object) {
    // One of the three keys is enough to rule out an old file. With only "ai_model": "x" present,
    // the missing preset id gives custom, so the model is "x" and the base URL is custom's empty
    // default, not DashScope's.
    const bool predatesPresets = !object.contains("ai_provider_preset") &&
                                 !object.contains("ai_base_url") && !object.contains("ai_model");
    const DiaryAiProviderPreset preset =
        predatesPresets ? DiaryAiProviderPreset::dashScope
                        : diaryAiProviderPresetFromId(settings_json::trimmedText(object, "ai_provider_preset"));
    auto apiKey = settings_json::trimmedText(object, "ai_api_key");
    // The newer key name wins when both hold text; the older one is read only if the first gave
    // nothing.
    if (!apiKey) apiKey = settings_json::trimmedText(object, "dashscope_api_key");
    return DiaryAiProviderConfig(toId(preset),
                                 settings_json::trimmedText(object, "ai_base_url").value_or(defaultBaseUrl(preset)),
                                 settings_json::trimmedText(object, "ai_model").value_or(defaultModel(preset)),
                                 apiKey);
}

nlohmann::ordered_json DiaryAiProviderConfig::toJson() const {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // Converting to the preset and back cleans the id: " OpenAI " is stored as "openai", and an
    // unknown id as "custom".
    object["ai_provider_preset"] = settings_json::utf8(toId(preset()));
    object["ai_base_url"] = settings_json::utf8(normalizedBaseUrl());
    object["ai_model"] = settings_json::utf8(normalizedModel());
    if (const auto key = normalizedApiKey()) object["ai_api_key"] = settings_json::utf8(*key);
    return object;
}

}  // namespace velmora
