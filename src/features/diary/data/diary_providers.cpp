/*
 * Wires up the diary data layer: the database, the repository on top of it, and the controllers,
 * which receive the container and look up what they need themselves. The selected tag filter is a
 * plain value beside them. invalidateDataLayer resets the whole chain, so that later reads start
 * from a newly opened database.
 */
#include "features/diary/data/diary_providers.h"

#include "core/storage/local_storage_service.h"
#include "features/diary/application/diary_controller.h"
#include "features/diary/application/mood_library_controller.h"
#include "features/diary/application/tag_library_controller.h"
#include "features/diary/application/trash_diary_controller.h"
#include "features/diary/data/drift_diary_repository.h"
#include "features/diary/data/local/diary_database.h"

namespace velmora {

const Provider<LocalStorageService> localStorageServiceProvider(
    "localStorageServiceProvider", [](ProviderRef&) { return std::make_shared<LocalStorageService>(); });

const Provider<DiaryDatabase> diaryDatabaseProvider("diaryDatabaseProvider", [](ProviderRef& ref) {
    auto database = std::make_shared<DiaryDatabase>();
    // The dispose callback gets a weak pointer so that registering it does not keep the database
    // alive; if the object is already gone, lock gives null and there is nothing to shut down.
    std::weak_ptr<DiaryDatabase> weak = database;
    // Closing stops the worker even while a waiting operation still holds the
    // object; the next use of the entry opens the file afresh.
    ref.onDispose([weak] {
        if (auto db = weak.lock()) db->shutdown();
    });
    return database;
});

// The database is watched so that the repository belongs to the current one and is not left
// holding a database that has been shut down.
const Provider<DiaryRepository> diaryRepositoryProvider("diaryRepositoryProvider", [](ProviderRef& ref) {
    // The entry is typed by the base class, so users depend on DiaryRepository and the concrete
    // class is named only here.
    return std::static_pointer_cast<DiaryRepository>(
        std::make_shared<DriftDiaryRepository>(ref.watch(diaryDatabaseProvider)));
});

const Provider<DiaryController> diaryControllerProvider("diaryControllerProvider", [](ProviderRef& ref) {
    return makeQObject<DiaryController>(ref.container());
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

// Drops the database and what is built on it, starting at the bottom of the chain.
void invalidateDataLayer(AppContainer& container) {
    container.invalidate(diaryDatabaseProvider);
    container.invalidate(diaryRepositoryProvider);
    container.invalidate(diaryControllerProvider);
    container.invalidate(trashDiaryControllerProvider);
    container.invalidate(tagLibraryControllerProvider);
    container.invalidate(moodLibraryControllerProvider);
    // The filter is emptied in place and not invalidated, so its holder object stays the same for
    // whoever is using it. Tags chosen from the old data would otherwise go on filtering the new.
    container.read(selectedTagFilterProvider)->setValue({});
}

}  // namespace velmora
