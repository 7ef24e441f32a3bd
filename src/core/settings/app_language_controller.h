#pragma once

#include "core/localization/app_strings.h"
#include "core/settings/app_language_storage.h"
#include "core/settings/preference_controller.h"

#include <memory>

namespace velmora {

// The interface language setting (entry appLanguageProvider).
class AppLanguageController : public PreferenceController<AppLanguage> {
public:
    explicit AppLanguageController(std::shared_ptr<AppLanguageStorage> storage);

    // Shows the language at once; a failed write restores the previous one and
    // rethrows.
    QCoro::Task<void> setLanguage(AppLanguage language);

protected:
    QCoro::Task<AppLanguage> build() override;

private:
    std::shared_ptr<AppLanguageStorage> m_storage;
};

// The loaded language, else (loading or failed) system.
AppLanguage resolveAppLanguage(const AsyncValue<AppLanguage>& state);

// The locale a language setting asks for: "zh", "en", or nothing to follow
// the system.
std::optional<QLocale> localeForLanguage(AppLanguage language);

}  // namespace velmora
