/*
 * Ties the migration service to an AppContainer: what the import needs is read from the container
 * before the wait, and the data layer is dropped after it.
 */
#include "core/migration/diary_migration_providers.h"

#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_database.h"
#include "core/platform/local_storage_service.h"

#include <QPointer>

#include <exception>

namespace velmora {

const Provider<DiaryMigrationService> diaryMigrationServiceProvider(
    "diaryMigrationServiceProvider",
    [](ProviderRef&) { return std::make_shared<DiaryMigrationService>(); });

QCoro::Task<MigrationImportResult> importMigrationPackage(AppContainer& container,
                                                          QString packageFolder,
                                                          MigrationProgressCallback progress) {
    // Becomes null if the container is destroyed during the wait, when the reference would dangle.
    QPointer<AppContainer> guard(&container);
    auto service = container.read(diaryMigrationServiceProvider);
    auto importing =
        service->importPackage(container.read(diaryDatabaseProvider), std::move(packageFolder),
                               container.read(localStorageServiceProvider), std::move(progress));
    // Kept rather than thrown at once, so that the invalidation below runs on both outcomes.
    std::exception_ptr failure;
    MigrationImportResult result;
    try {
        result = co_await std::move(importing);
    } catch (...) {
        failure = std::current_exception();
    }
    // Needed after a failure too, because the import may already have closed the database the
    // container still holds.
    if (guard) invalidateDataLayer(*guard);
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

}  // namespace velmora
