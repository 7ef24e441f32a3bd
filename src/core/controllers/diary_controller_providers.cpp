/*
 * Defines how the diary's controllers and the tag filter are created, and how their state is
 * dropped together when the data underneath is replaced. Each controller factory passes in the
 * container it runs for, and containerOrThrow() turns a container that has since gone into an
 * exception.
 */
#include "core/controllers/diary_controller_providers.h"

#include "core/controllers/diary_controller.h"
#include "core/controllers/mood_library_controller.h"
#include "core/controllers/tag_library_controller.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/data/diary_data_providers.h"

#include <stdexcept>

namespace velmora {

const Provider<DiaryController> diaryControllerProvider("diaryControllerProvider",
                                                        [](ProviderRef& ref) {
                                                            return makeQObject<DiaryController>(
                                                                ref.container());
                                                        });

const Provider<TrashDiaryController> trashDiaryControllerProvider(
    "trashDiaryControllerProvider",
    [](ProviderRef& ref) { return makeQObject<TrashDiaryController>(ref.container()); });

const Provider<MoodLibraryController> moodLibraryControllerProvider(
    "moodLibraryControllerProvider",
    [](ProviderRef& ref) { return makeQObject<MoodLibraryController>(ref.container()); });

const Provider<TagLibraryController> tagLibraryControllerProvider(
    "tagLibraryControllerProvider",
    [](ProviderRef& ref) { return makeQObject<TagLibraryController>(ref.container()); });

const Provider<StateValue<QStringList>> selectedTagFilterProvider(
    "selectedTagFilterProvider",
    [](ProviderRef&) { return makeQObject<StateValue<QStringList>>(QStringList()); });

// The reference holds only until the caller next suspends: the container may be destroyed during a
// co_await, so keep the QPointer and check it again afterwards.
AppContainer& containerOrThrow(const QPointer<AppContainer>& container) {
    if (!container) throw std::runtime_error("The diary was closed.");
    return *container;
}

void invalidateDataLayer(AppContainer& container) {
    container.invalidate(diaryDatabaseProvider);
    container.invalidate(diaryRepositoryProvider);
    container.invalidate(diaryControllerProvider);
    container.invalidate(trashDiaryControllerProvider);
    container.invalidate(tagLibraryControllerProvider);
    container.invalidate(moodLibraryControllerProvider);
    // The filter's holder is kept and given an empty list. setValue() emits stateChanged() even
    // when the filter was already empty.
    container.read(selectedTagFilterProvider)->setValue({});
}

}  // namespace velmora
