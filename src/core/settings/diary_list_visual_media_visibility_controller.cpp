/*
 * Loads and saves the switch for media previews in diary lists, which counts as on until a value
 * is loaded.
 */
#include "core/settings/diary_list_visual_media_visibility_controller.h"

namespace velmora {

DiaryListVisualMediaVisibilityController::DiaryListVisualMediaVisibilityController(
    std::shared_ptr<DiaryListSettingsStorage> storage)
    : m_storage(std::move(storage)) {}

QCoro::Task<bool> DiaryListVisualMediaVisibilityController::build() {
    co_return co_await m_storage->readShowVisualMedia();
}

QCoro::Task<void> DiaryListVisualMediaVisibilityController::setEnabled(bool enabled) {
    // The lambda shares ownership of the storage, so it needs nothing from the controller.
    auto storage = m_storage;
    auto task = applyChange(enabled, currentOr(true),
                         [storage, enabled] { return storage->writeShowVisualMedia(enabled); });
    co_await std::move(task);
}

}  // namespace velmora
