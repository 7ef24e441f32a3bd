#include "core/data/diary_data_providers.h"

#include "core/platform/local_storage_service.h"
#include "core/data/sqlite_diary_repository.h"
#include "core/data/diary_database.h"

namespace velmora {

const Provider<LocalStorageService> localStorageServiceProvider(
    "localStorageServiceProvider", [](ProviderRef&) { return std::make_shared<LocalStorageService>(); });

const Provider<DiaryDatabase> diaryDatabaseProvider("diaryDatabaseProvider", [](ProviderRef& ref) {
    auto database = std::make_shared<DiaryDatabase>();
    std::weak_ptr<DiaryDatabase> weak = database;
    // Closing stops the worker even while a waiting operation still holds the
    // object; the next use of the entry opens the file afresh.
    ref.onDispose([weak] {
        if (auto db = weak.lock()) db->shutdown();
    });
    return database;
});

const Provider<DiaryRepository> diaryRepositoryProvider("diaryRepositoryProvider", [](ProviderRef& ref) {
    return std::static_pointer_cast<DiaryRepository>(
        std::make_shared<SqliteDiaryRepository>(ref.watch(diaryDatabaseProvider)));
});

}  // namespace velmora
