/*
 * Stores the provider configuration and the AI switches side by side in one JSON file. Each write
 * reads the whole object, changes its own keys and writes it back, so saving a switch leaves the
 * configuration alone and the reverse. The named switch methods only pick a key and pass it to the
 * shared read or write.
 */
#include "core/settings/diary_ai_settings_storage.h"

#include "core/settings/settings_json.h"
#include "core/settings/settings_object.h"

namespace velmora {

namespace {
QString file() { return QString::fromLatin1(DiaryAiSettingsStorage::fileName); }
}  // namespace

QCoro::Task<DiaryAiProviderConfig> DiaryAiSettingsStorage::readConfig() {
    co_return DiaryAiProviderConfig::fromJson(readSettingsObject(file()));
}

QCoro::Task<void> DiaryAiSettingsStorage::writeConfig(DiaryAiProviderConfig config) {
    auto object = readSettingsObject(file());
    // Without this, clearing the key would not last: fromJson falls back to the older name and
    // would bring the old key back.
    object.erase("dashscope_api_key");
    // Existing keys keep their place; new ones are appended in this order.
    const auto fields = config.toJson();
    for (const auto& [key, value] : fields.items()) object[key] = value;
    // The loop above only sets keys, and toJson leaves this one out when there is no key, so a
    // saved one has to be erased here.
    if (!config.normalizedApiKey()) object.erase("ai_api_key");
    writeSettingsObject(file(), object);
    co_return;
}

QCoro::Task<bool> DiaryAiSettingsStorage::readSwitch(const char* key) {
    co_return settings_json::boolean(readSettingsObject(file()), key, true);
}

QCoro::Task<void> DiaryAiSettingsStorage::writeSwitch(const char* key, bool enabled) {
    // Read afresh for each write, so the other settings in the file are carried over.
    auto object = readSettingsObject(file());
    // true is stored as true: turning a switch back on does not remove it.
    object[key] = enabled;
    writeSettingsObject(file(), object);
    co_return;
}

QCoro::Task<bool> DiaryAiSettingsStorage::readVisibility() { return readSwitch(visibilityKey); }

QCoro::Task<bool> DiaryAiSettingsStorage::readEmotionalCompanionVisibility() {
    return readSwitch(emotionalCompanionKey);
}

QCoro::Task<bool> DiaryAiSettingsStorage::readProblemSuggestionVisibility() {
    return readSwitch(problemSuggestionKey);
}

QCoro::Task<void> DiaryAiSettingsStorage::writeVisibility(bool enabled) {
    return writeSwitch(visibilityKey, enabled);
}

QCoro::Task<void> DiaryAiSettingsStorage::writeEmotionalCompanionVisibility(bool enabled) {
    return writeSwitch(emotionalCompanionKey, enabled);
}

QCoro::Task<void> DiaryAiSettingsStorage::writeProblemSuggestionVisibility(bool enabled) {
    return writeSwitch(problemSuggestionKey, enabled);
}

}  // namespace velmora
