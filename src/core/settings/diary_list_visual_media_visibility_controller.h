#pragma once

#include "core/settings/diary_list_settings_storage.h"
#include "core/settings/preference_controller.h"

#include <memory>

namespace velmora {

// Whether diary lists show photo and video previews (entry
// diaryListVisualMediaVisibilityControllerProvider). Unknown counts as true.
class DiaryListVisualMediaVisibilityController : public PreferenceController<bool> {
public:
    explicit DiaryListVisualMediaVisibilityController(std::shared_ptr<DiaryListSettingsStorage> storage);

    QCoro::Task<void> setEnabled(bool enabled);

protected:
    QCoro::Task<bool> build() override;

private:
    std::shared_ptr<DiaryListSettingsStorage> m_storage;
};

}  // namespace velmora
