#pragma once

#include "core/settings/diary_ai_settings_storage.h"
#include "core/settings/preference_controller.h"

#include <memory>

namespace velmora {

// The AI provider configuration (entry diaryAiConfigControllerProvider).
class DiaryAiConfigController : public PreferenceController<DiaryAiProviderConfig> {
public:
    explicit DiaryAiConfigController(std::shared_ptr<DiaryAiSettingsStorage> storage);

    // Publishes and stores the normalised form: blank fields become the
    // preset's defaults and a blank key becomes none.
    QCoro::Task<void> save(DiaryAiProviderConfig config);
    // Back to the default configuration.
    QCoro::Task<void> reset();

protected:
    QCoro::Task<DiaryAiProviderConfig> build() override;

private:
    std::shared_ptr<DiaryAiSettingsStorage> m_storage;
};

// The loaded configuration, else the default one.
DiaryAiProviderConfig resolveDiaryAiConfig(const AsyncValue<DiaryAiProviderConfig>& state);

}  // namespace velmora
