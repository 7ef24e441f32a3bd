#pragma once

#include "core/container/app_container.h"
#include "core/migration/diary_migration_service.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace velmora {

extern const Provider<DiaryMigrationService> diaryMigrationServiceProvider;

// Imports a package into the container's diary: the container's database is
// closed for the import, and afterwards, whether the import succeeded or
// failed, the data layer is dropped (invalidateDataLayer) so that the next use
// opens the replaced files with a fresh database. Raises the import's
// failure after that. The container may be disposed meanwhile.
QCoro::Task<MigrationImportResult> importMigrationPackage(AppContainer& container,
                                                          QString packageFolder,
                                                          MigrationProgressCallback progress = {});

}  // namespace velmora
