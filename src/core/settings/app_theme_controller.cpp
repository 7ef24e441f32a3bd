/*
 * Loads the colour theme through its storage and publishes changes, with the default theme
 * standing in while nothing is loaded.
 */
#include "core/settings/app_theme_controller.h"

namespace velmora {

AppThemeController::AppThemeController(std::shared_ptr<AppThemeStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<DiaryThemePreset> AppThemeController::build() { co_return co_await m_storage->read(); }

QCoro::Task<void> AppThemeController::setTheme(DiaryThemePreset preset) {
    // Copied for the lambda, so the write does not depend on this controller's member.
    auto storage = m_storage;
    auto task = applyChange(preset, currentOr(defaultDiaryThemePreset),
                         [storage, preset] { return storage->write(preset); });
    co_await std::move(task);
}

DiaryThemePreset resolveThemePreset(const AsyncValue<DiaryThemePreset>& state) {
    return state.hasValue() ? state.value() : defaultDiaryThemePreset;
}

}  // namespace velmora
