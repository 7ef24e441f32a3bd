#pragma once

#include "core/settings/diary_ai_settings_storage.h"
#include "core/settings/preference_controller.h"

#include <memory>

namespace velmora {

// One of the three AI switches of the AI settings file. A switch without a
// value (loading or failed) counts as true.
class DiaryAiSwitchController : public PreferenceController<bool> {
public:
    DiaryAiSwitchController(std::shared_ptr<DiaryAiSettingsStorage> storage, const char* key);

    QCoro::Task<void> setEnabled(bool enabled);

protected:
    QCoro::Task<bool> build() override;

private:
    std::shared_ptr<DiaryAiSettingsStorage> m_storage;
    const char* m_key;
};

// Whether the editor shows the AI analysis assistant.
class DiaryAiVisibilityController : public DiaryAiSwitchController {
public:
    explicit DiaryAiVisibilityController(std::shared_ptr<DiaryAiSettingsStorage> storage)
        : DiaryAiSwitchController(std::move(storage), DiaryAiSettingsStorage::visibilityKey) {}
};

// Whether the analysis asks for and shows the emotional-companion text.
class EmotionalCompanionVisibilityController : public DiaryAiSwitchController {
public:
    explicit EmotionalCompanionVisibilityController(std::shared_ptr<DiaryAiSettingsStorage> storage)
        : DiaryAiSwitchController(std::move(storage), DiaryAiSettingsStorage::emotionalCompanionKey) {}
};

// Whether the analysis asks for and shows the problem-suggestion text.
class ProblemSuggestionVisibilityController : public DiaryAiSwitchController {
public:
    explicit ProblemSuggestionVisibilityController(std::shared_ptr<DiaryAiSettingsStorage> storage)
        : DiaryAiSwitchController(std::move(storage), DiaryAiSettingsStorage::problemSuggestionKey) {}
};

// The loaded switch, else true.
bool resolveSwitch(const AsyncValue<bool>& state);

}  // namespace velmora
