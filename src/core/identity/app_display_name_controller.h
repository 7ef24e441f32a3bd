#pragma once

#include "core/localization/app_strings.h"
#include "core/identity/app_display_name_storage.h"
#include "core/settings/preference_controller.h"

#include <memory>
#include <optional>

namespace velmora {

// The app's display name, or nothing for the default (entry
// appDisplayNameControllerProvider).
class AppDisplayNameController : public PreferenceController<std::optional<QString>> {
public:
    explicit AppDisplayNameController(std::shared_ptr<AppDisplayNameStorage> storage);

    // Publishes the trimmed name (nothing when blank), then writes it.
    QCoro::Task<void> save(QString name);
    // Clears the stored name (the file is deleted).
    QCoro::Task<void> reset();

protected:
    QCoro::Task<std::optional<QString>> build() override;

private:
    QCoro::Task<void> change(std::optional<QString> name);

    std::shared_ptr<AppDisplayNameStorage> m_storage;
};

// The loaded name when it is not blank, else "日记" in both languages.
QString resolveAppDisplayName(const AsyncValue<std::optional<QString>>& state, const AppStrings& strings);

}  // namespace velmora
