#pragma once

#include "core/settings/diary_theme_preset.h"
#include "core/settings/app_theme_storage.h"
#include "core/settings/preference_controller.h"

#include <memory>

namespace velmora {

// The colour theme setting (entry appThemeControllerProvider).
class AppThemeController : public PreferenceController<DiaryThemePreset> {
public:
    explicit AppThemeController(std::shared_ptr<AppThemeStorage> storage);

    // Shows the theme at once; a failed write restores the previous one and
    // rethrows.
    QCoro::Task<void> setTheme(DiaryThemePreset preset);

protected:
    QCoro::Task<DiaryThemePreset> build() override;

private:
    std::shared_ptr<AppThemeStorage> m_storage;
};

// The loaded preset, else (loading or failed) daylight.
DiaryThemePreset resolveThemePreset(const AsyncValue<DiaryThemePreset>& state);

}  // namespace velmora
