/*
 * Loads, saves and resets the AI provider configuration, publishing changes through the preference
 * base class.
 */
#include "core/settings/diary_ai_config_controller.h"

namespace velmora {

DiaryAiConfigController::DiaryAiConfigController(std::shared_ptr<DiaryAiSettingsStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<DiaryAiProviderConfig> DiaryAiConfigController::build() {
    co_return co_await m_storage->readConfig();
}

QCoro::Task<void> DiaryAiConfigController::save(DiaryAiProviderConfig config) {
    auto storage = m_storage;
    // Normalised once, before publishing, so the value on show and the value handed to the storage
    // are the same.
    const DiaryAiProviderConfig stored = config.normalized();
    auto task = applyChange(stored, currentOr(DiaryAiProviderConfig::forPreset()),
                         [storage, stored] { return storage->writeConfig(stored); });
    co_await std::move(task);
}

QCoro::Task<void> DiaryAiConfigController::reset() {
    // Going through save gives a reset the same rollback; the default has no key, so the storage
    // also removes a saved one.
    auto task = save(DiaryAiProviderConfig::forPreset());
    co_await std::move(task);
}

DiaryAiProviderConfig resolveDiaryAiConfig(const AsyncValue<DiaryAiProviderConfig>& state) {
    return state.hasValue() ? state.value() : DiaryAiProviderConfig::forPreset();
}

}  // namespace velmora
