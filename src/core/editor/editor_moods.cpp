/*
 * Picks the mood list for a draft from what the library controller holds right now, without
 * waiting for a load.
 */
#include "core/editor/editor_moods.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/mood_library_controller.h"

namespace velmora {

QList<DiaryMood> moodsForResolving(AppContainer& container) {
    const auto library = container.read(moodLibraryControllerProvider);
    // A loaded but empty library also falls through to the built-in moods, so the result is never
    // an empty list.
    if (library && library->state().hasValue() && !library->state().value().isEmpty()) {
        return library->state().value();
    }
    return DiaryMood::defaults();
}

}  // namespace velmora
