#pragma once

#include "core/domain/diary_entry.h"
#include "core/domain/diary_mood.h"
#include "core/migration/migration_files.h"
#include "core/migration/migration_manifest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmora {

class DiaryDatabase;
class LocalStorageService;

struct MigrationExportResult {
    // The package folder the export created.
    QString path;
    int entryCount = 0;
};

struct MigrationImportResult {
    int entryCount = 0;
};

// What a migration is doing, for a progress bar "filesDone / filesTotal".
enum class MigrationPhase {
    // Export.
    copyingMedia,
    writingManifest,
    // Import.
    readingPackage,
    checkingPackage,
    backingUp,
    replacingData,
    copyingPackageMedia,
    writingDatabase,
    restoringBackup,
    finishing,
};

struct MigrationProgress {
    MigrationPhase phase = MigrationPhase::readingPackage;
    // Files of this phase done and in all; both 0 for a phase without files.
    int filesDone = 0;
    int filesTotal = 0;
};

// Called on the thread that started the operation (the UI thread), never
// from the thread pool.
using MigrationProgressCallback = std::function<void(const MigrationProgress&)>;

// Moves the whole diary to another installation through a package folder:
// "manifest.json" and a copy of every media file. Keeps no state; file work
// runs on the thread pool, the service may be destroyed while an operation
// runs. Failures are MigrationError (or the database's own error) with the
// text the page shows after its prefix.
class DiaryMigrationService {
public:
    // Without a copier, files are copied through the file system.
    explicit DiaryMigrationService(MigrationFileCopier copier = {});

    // The app data folder: the documents folder + "/velmora". Not created.
    static QString appDataRootPath();

    // Writes a package folder "diary_migration_<yyyyMMdd_HHmmss>" (with " (2)",
    // " (3)", ... when taken) inside targetFolder (created if missing): the
    // active entries, then the trashed ones, with the media whose files exist.
    // A failed export removes what it wrote.
    QCoro::Task<MigrationExportResult> exportPackage(QList<DiaryEntry> activeEntries,
                                                     QString targetFolder,
                                                     QList<DiaryMood> moodLibrary,
                                                     QStringList tagLibrary,
                                                     QList<DiaryEntry> trashedEntries,
                                                     MigrationProgressCallback progress = {}) const;

    // Replaces the local diary (the "db" and "user_data" folders of the app
    // data folder; settings and the lock file stay) with the package's.
    // Everything the package says is checked before anything local is
    // touched. Then the live database is closed for good (later calls on it
    // fail), the new folders are built beside the live ones inside the data
    // folder and swapped in by renames under a marker (import_swap.h): a
    // failure before the swap leaves the live diary as it was, and a process
    // stopped at any point leaves, after recoverInterruptedImport at the next
    // start, either the whole old diary or the whole new one. The replaced
    // diary is deleted after this returns (import_swap.h). Success or not,
    // the caller must discard every holder of the database afterwards
    // (invalidateDataLayer, or importMigrationPackage which does it).
    QCoro::Task<MigrationImportResult> importPackage(std::shared_ptr<DiaryDatabase> liveDatabase,
                                                     QString packageFolder,
                                                     std::shared_ptr<LocalStorageService> storage,
                                                     MigrationProgressCallback progress = {}) const;

private:
    MigrationFileCopier m_copier;
};

// "diary_migration_" + the local time as yyyyMMdd_HHmmss.
QString migrationPackageFolderName(const QDateTime& exportedAt);

}  // namespace velmora
