#pragma once

#include "core/settings/diary_ai_provider_config.h"

#include <qcoro/qcorotask.h>

namespace velmora {

// diary_ai_settings.json: the provider configuration and three switches in one
// file, read, changed and written back; other keys are kept, and the file goes
// away when nothing is left in it.
class DiaryAiSettingsStorage {
public:
    static constexpr const char* fileName = "diary_ai_settings.json";
    static constexpr const char* visibilityKey = "ai_analysis_enabled";
    static constexpr const char* emotionalCompanionKey = "emotional_companion_enabled";
    static constexpr const char* problemSuggestionKey = "problem_suggestion_enabled";

    virtual ~DiaryAiSettingsStorage() = default;

    virtual QCoro::Task<DiaryAiProviderConfig> readConfig();
    // Drops the older key name and writes the normalised fields; the key is
    // removed when the configuration has none.
    virtual QCoro::Task<void> writeConfig(DiaryAiProviderConfig config);

    // Each switch is true unless the file holds a JSON boolean for it.
    virtual QCoro::Task<bool> readVisibility();
    virtual QCoro::Task<bool> readEmotionalCompanionVisibility();
    virtual QCoro::Task<bool> readProblemSuggestionVisibility();
    virtual QCoro::Task<void> writeVisibility(bool enabled);
    virtual QCoro::Task<void> writeEmotionalCompanionVisibility(bool enabled);
    virtual QCoro::Task<void> writeProblemSuggestionVisibility(bool enabled);

    // The switch stored under a key, and its write.
    QCoro::Task<bool> readSwitch(const char* key);
    QCoro::Task<void> writeSwitch(const char* key, bool enabled);
};

}  // namespace velmora
