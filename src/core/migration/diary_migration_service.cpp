#include "core/migration/diary_migration_service.h"

#include "core/container/pool_job.h"
#include "core/data/diary_database.h"
#include "core/domain/diary_time.h"
#include "core/export/export_folder.h"
#include "core/export/export_names.h"
#include "core/migration/import_swap.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/media_folder_gate.h"
#include "core/platform/platform_services.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QObject>
#include <QSet>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

// Jobs and tasks are named before they are awaited: with GCC 12 a lambda
// written inside a co_await expression is destroyed twice.

template <class T>
QCoro::Task<T> onPool(std::function<T()> job) {
    auto future = runOnPool<T>(std::move(job));
    if constexpr (std::is_void_v<T>) {
        co_await future;
    } else {
        co_return co_await future;
    }
}

QString describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return u"Unknown error"_s;
    }
}

// Hands progress to the caller's thread. Pool jobs post to a context object
// living there; it goes with deleteLater, so a post that arrives late finds
// either the object or nothing.
class ProgressRelay {
public:
    explicit ProgressRelay(MigrationProgressCallback callback)
        : m_callback(callback ? std::make_shared<MigrationProgressCallback>(std::move(callback))
                              : nullptr),
          m_context(new QObject, [](QObject* context) { context->deleteLater(); }) {}

    void report(MigrationPhase phase, int done = 0, int total = 0) const {
        if (m_callback) (*m_callback)({phase, done, total});
    }

    // For a pool job: posts each count to the caller's thread.
    FileCountCallback fromPool(MigrationPhase phase) const {
        if (!m_callback) return {};
        return [callback = m_callback, context = m_context, phase](int done, int total) {
            QMetaObject::invokeMethod(
                context.get(),
                [callback, phase, done, total] {
                    (*callback)({phase, done, total});
                },
                Qt::QueuedConnection);
        };
    }

private:
    std::shared_ptr<MigrationProgressCallback> m_callback;
    std::shared_ptr<QObject> m_context;
};

QString stateFolder(bool trashed) {
    return trashed ? u"trash"_s : u"active"_s;
}

// ---- Export ----------------------------------------------------------------

struct ExportItem {
    int entry = 0;
    DiaryMedia media;
    QString subfolder;  // "active/images", ...
};

struct CopiedItem {
    int entry = 0;
    MigrationMedia media;
};

MigrationMedia packageMedia(const DiaryMedia& media, const QString& relativePath) {
    MigrationMedia result;
    result.id = media.id;
    result.type = media.type;
    result.relativePath = relativePath;
    result.durationLabel = media.durationLabel;
    result.capturedAt = toEpochMillis(media.capturedAt);
    result.addedAt = toEpochMillis(media.addedAt);
    result.location = media.location;
    result.origin = media.origin;
    return result;
}

// Where each file goes in the package. Names are decided one file after the
// other, because a missing file must not use up a name.
struct ExportPlan {
    QList<CopiedItem> copied;
    // Source and destination of each copy, in the order of `copied`.
    QList<FileCopy> copies;
    QStringList folders;
};

ExportPlan planPackage(const QString& packagePath, const QList<ExportItem>& items) {
    ExportPlan plan;
    QSet<QString> usedPaths;
    QSet<QString> madeFolders;
    for (const ExportItem& item : items) {
        if (!isExistingFile(item.media.path)) continue;
        const QString name = uniqueExportFileName(item.media.path, item.subfolder, usedPaths);
        const QString relativePath = exportRelativePath(item.subfolder, name);
        const QString folder = packagePath + u"/media/"_s + item.subfolder;
        if (!madeFolders.contains(folder)) {
            plan.folders << folder;
            madeFolders.insert(folder);
        }
        plan.copies.append({item.media.path, packagePath + u'/' + relativePath});
        usedPaths.insert(relativePath);
        plan.copied.append({item.entry, packageMedia(item.media, relativePath)});
    }
    return plan;
}

// The progress counts every item, the missing ones too, as the plan skipped them.
void copyIntoPackage(const ExportPlan& plan, int itemCount, const MigrationFileCopier& copier,
                     const FileCountCallback& progress) {
    for (const QString& folder : plan.folders) makeFolder(folder);
    const int missing = itemCount - static_cast<int>(plan.copies.size());
    copyFilesAtOnce(plan.copies, copier, progress, missing, itemCount, false);
    if (progress && plan.copies.isEmpty() && itemCount > 0) progress(itemCount, itemCount);
}

QCoro::Task<MigrationExportResult> runExport(MigrationFileCopier copier, QList<DiaryEntry> active,
                                             QString targetFolder, QList<DiaryMood> moods,
                                             QStringList tags, QList<DiaryEntry> trashed,
                                             MigrationProgressCallback callback) {
    const ProgressRelay progress(std::move(callback));
    const QDateTime now = QDateTime::currentDateTime();
    std::function<ExportFolder()> creating = [targetFolder, now] {
        return createExportFolder(targetFolder, migrationPackageFolderName(now));
    };
    auto created = onPool<ExportFolder>(std::move(creating));
    const ExportFolder folder = co_await std::move(created);

    std::exception_ptr failure;
    try {
        const QList<DiaryEntry> entries = active + trashed;
        QList<ExportItem> items;
        for (int index = 0; index < entries.size(); ++index) {
            const DiaryEntry& entry = entries.at(index);
            const QString state = stateFolder(entry.isTrashed());
            for (const DiaryMedia& media : entry.media) {
                items.append({index, media, state + u'/' + exportMediaSubfolder(media.type)});
            }
        }
        const int total = static_cast<int>(items.size());
        progress.report(MigrationPhase::copyingMedia, 0, total);
        std::function<ExportPlan()> planning = [path = folder.path, items] {
            return planPackage(path, items);
        };
        auto planTask = onPool<ExportPlan>(std::move(planning));
        const ExportPlan plan = co_await std::move(planTask);

        // The manifest names only the files the plan found, so it is written
        // while they are copied.
        std::function<void()> copying =
            [plan, total, copier, counter = progress.fromPool(MigrationPhase::copyingMedia)] {
                copyIntoPackage(plan, total, copier, counter);
            };
        std::function<void()> writing = [path = folder.path, entries, copied = plan.copied, moods,
                                         tags, now] {
            MigrationManifest manifest;
            manifest.tagLibrary = tags;
            manifest.moodLibrary = moods;
            for (const DiaryEntry& entry : entries) manifest.entries << toMigrationEntry(entry);
            for (const CopiedItem& item : copied) manifest.entries[item.entry].media << item.media;
            writeNewFile(path + u"/manifest.json"_s, writeMigrationManifest(manifest, now));
        };
        auto copyTask = onPool<void>(std::move(copying));
        auto writeTask = onPool<void>(std::move(writing));
        // Both are waited for, whichever fails: the folder is removed only once
        // neither writes into it any more.
        std::exception_ptr copyFailure;
        try {
            co_await std::move(copyTask);
        } catch (...) {
            copyFailure = std::current_exception();
        }
        progress.report(MigrationPhase::writingManifest, 0, 1);
        try {
            co_await std::move(writeTask);
        } catch (...) {
            if (!copyFailure) throw;
        }
        if (copyFailure) std::rethrow_exception(copyFailure);
        progress.report(MigrationPhase::writingManifest, 1, 1);
        co_return MigrationExportResult{folder.path, static_cast<int>(entries.size())};
    } catch (...) {
        failure = std::current_exception();
    }

    // A package without its manifest, or with only some of its files, must
    // not look like a finished one.
    std::function<bool()> removing = [folder] { return removeExportFolder(folder); };
    auto removeTask = onPool<bool>(std::move(removing));
    const bool removed = co_await std::move(removeTask);
    if (removed) std::rethrow_exception(failure);
    throw MigrationError(describe(failure) +
                         u" The unfinished migration package could not be removed: "_s +
                         folder.path);
}

// ---- Import: the steps, each small so that the order can change ------------

MigrationManifest readManifestFile(const QString& packageFolder) {
    const QString path = packageFolder + u"/manifest.json"_s;
    if (!QFileInfo(path).isFile()) {
        throw MigrationError("manifest.json was not found in the migration package.");
    }
    QFile file(path);
    if (file.size() > kMaxManifestBytes) {
        throw MigrationError("manifest.json is invalid: the file is too large.");
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw MigrationError(u"Cannot read "_s + path + u": "_s + file.errorString());
    }
    return readMigrationManifest(file.readAll());
}

// Every media file the package lists, checked before anything is touched.
// Runs of entries are checked side by side, each with a resolver of its own;
// the first bad file in the package's order is the one reported.
QList<QStringList> checkPackage(const MigrationManifest& manifest, const QString& packageFolder,
                                const MigrationDataFolders& folders) {
    checkImportFolders(folders, packageFolder);
    QList<QStringList> sources(manifest.entries.size());
    QStringList* checked = sources.data();
    forEachRunAtOnce(manifest.entries.size(), [&](qsizetype begin, qsizetype end) {
        PackageMediaResolver resolver(packageFolder, folders);
        for (qsizetype e = begin; e < end; ++e) {
            QStringList paths;
            for (const MigrationMedia& media : manifest.entries.at(e).media)
                paths << resolver.resolve(media.relativePath);
            checked[e] = std::move(paths);
        }
    });
    return sources;
}

QCoro::Task<void> closeLiveDatabase(std::shared_ptr<DiaryDatabase> database) {
    if (!database) co_return;
    auto closing = database->close();
    co_await closing;
}

int kindOf(const MigrationEntry& entry, const MigrationMedia& media) {
    return static_cast<int>(media.type) * 2 + (entry.isTrashed() ? 1 : 0);
}

// Target folders come from the media store, which creates them: one for each
// kind of file (type, and whether in the trash) that the package holds.
QHash<int, QString> liveKindFolders(const MigrationManifest& manifest,
                                    LocalStorageService& storage) {
    QHash<int, QString> folders;
    for (const MigrationEntry& entry : manifest.entries) {
        for (const MigrationMedia& media : entry.media) {
            const int kind = kindOf(entry, media);
            if (!folders.contains(kind)) {
                folders.insert(kind, storage.directoryForType(media.type, entry.isTrashed()));
            }
        }
    }
    return folders;
}

// A second file of the same name in one folder gets "_2", "_3", ... so that no
// copy overwrites another. The rows name the live paths; the files are copied
// to the same places inside the staging folder, which becomes the live one.
QList<FileCopy> planMediaCopies(MigrationManifest& manifest, const QList<QStringList>& sources,
                                const QHash<int, QString>& liveFolders,
                                const MigrationDataFolders& folders,
                                const ImportSwapFolders& swap) {
    QList<FileCopy> plan;
    QSet<QString> used;
    const QDir liveMedia(folders.media);
    const QString stagedMedia = swap.staging + u"/user_data"_s;
    struct KindFolder {
        QString live;
        QString staged;
    };
    QHash<int, KindFolder> kindFolders;
    for (auto kind = liveFolders.constBegin(); kind != liveFolders.constEnd(); ++kind) {
        kindFolders.insert(
            kind.key(),
            {kind.value(), stagedMedia + u'/' + liveMedia.relativeFilePath(kind.value())});
    }
    for (int e = 0; e < manifest.entries.size(); ++e) {
        MigrationEntry& entry = manifest.entries[e];
        for (int m = 0; m < entry.media.size(); ++m) {
            MigrationMedia& media = entry.media[m];
            const KindFolder& known = kindFolders[kindOf(entry, media)];
            const QString& source = sources.at(e).at(m);
            const QString name = uniqueExportFileName(source, known.live, used);
            used.insert(exportRelativePath(known.live, name));
            media.localPath = known.live + u'/' + name;
            plan.append({source, known.staged + u'/' + name});
        }
    }
    return plan;
}

// The files are on their way to the disk while others are copied: the sync
// before the swap then waits for little more than the last of them.
void copyPlanned(const QList<FileCopy>& plan, const MigrationFileCopier& copier,
                 const FileCountCallback& progress) {
    // Entries mix kinds, so the folder changes from one file to the next.
    QSet<QString> madeFolders;
    for (const FileCopy& copy : plan) {
        const QString folder = copy.destination.left(copy.destination.lastIndexOf(u'/'));
        if (!madeFolders.contains(folder)) {
            makeFolder(folder);
            madeFolders.insert(folder);
        }
    }
    copyFilesAtOnce(plan, copier, progress, 0, static_cast<int>(plan.size()), true);
}

QCoro::Task<void> writeNewDatabase(MigrationManifest manifest, QString path) {
    QList<DiaryEntry> entries;
    entries.reserve(manifest.entries.size());
    for (const MigrationEntry& entry : manifest.entries) {
        entries << toDiaryEntry(entry, manifest.moodLibrary);
    }
    // Destroyed on every way out of here, which closes it before a failed
    // import deletes its file. The staging folder is synced as a whole before
    // the swap.
    auto database = std::make_unique<DiaryDatabase>(path, DiaryDatabase::Durability::syncedByOwner);
    auto moods = database->replaceMoodLibrary(manifest.moodLibrary);
    co_await moods;
    auto inserting = database->insertEntries(entries);
    co_await inserting;
    auto tags = database->upsertTagLibrary(manifest.tagLibrary);
    co_await tags;
    auto closing = database->close();
    co_await closing;
}

// The new diary is built in the staging folder while the live one stays as it
// was; a failure before the swap only removes the staging folder. Once the
// marker is written the swap is finished, now or at the next start.
QCoro::Task<void> stageAndSwap(MigrationFileCopier copier, MigrationManifest manifest,
                               QList<QStringList> sources, MigrationDataFolders folders,
                               std::shared_ptr<LocalStorageService> storage,
                               const ProgressRelay& progress) {
    const ImportSwapFolders swap = ImportSwapFolders::at(folders.root);
    std::function<void()> creating = [swap] {
        makeFolder(swap.root);
        createStaging(swap);
        reachImportStep(ImportStep::stagingCreated);
    };
    auto createTask = onPool<void>(std::move(creating));
    co_await std::move(createTask);

    // Naming thousands of files takes a while: not on the caller's thread,
    // which is the window's.
    struct Planned {
        MigrationManifest manifest;
        QList<FileCopy> plan;
    };
    const QHash<int, QString> liveFolders = liveKindFolders(manifest, *storage);
    std::function<Planned()> planning = [manifest = std::move(manifest),
                                         sources = std::move(sources), liveFolders, folders,
                                         swap]() mutable {
        QList<FileCopy> plan = planMediaCopies(manifest, sources, liveFolders, folders, swap);
        return Planned{std::move(manifest), std::move(plan)};
    };
    auto planTask = onPool<Planned>(std::move(planning));
    Planned planned = co_await std::move(planTask);
    manifest = std::move(planned.manifest);
    const QList<FileCopy> plan = std::move(planned.plan);
    const int total = static_cast<int>(plan.size());
    progress.report(MigrationPhase::copyingPackageMedia, 0, total);
    std::function<void()> copying =
        [plan, copier, counter = progress.fromPool(MigrationPhase::copyingPackageMedia)] {
            copyPlanned(plan, copier, counter);
            reachImportStep(ImportStep::mediaStaged);
        };
    auto copyTask = onPool<void>(std::move(copying));
    // The database needs only the planned paths, so it is written on its own
    // thread while the files are copied. Both are awaited whatever happens:
    // the staging folder goes only once nothing writes into it.
    auto writing = writeNewDatabase(manifest, swap.staging + u"/db/diary.db"_s);
    std::exception_ptr failure;
    try {
        co_await std::move(copyTask);
        progress.report(MigrationPhase::writingDatabase);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await std::move(writing);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) std::rethrow_exception(failure);
    reachImportStep(ImportStep::databaseStaged);

    progress.report(MigrationPhase::replacingData);
    std::function<void()> swapping = [swap] {
        syncStaging(swap);
        swapInStaging(swap);
        removeImportLeftoversLater(swap);
    };
    auto swapTask = onPool<void>(std::move(swapping));
    co_await std::move(swapTask);
}

// After a failed import: the staging folder goes, unless the swap had begun;
// then it is finished, and the import has succeeded after all. Gives empty
// text when the diary is wholly old or wholly new, else what the next start
// will do.
struct Cleanup {
    bool finished = false;
    QString note;
};

Cleanup cleanUpFailedImport(const QString& root) {
    const ImportSwapFolders swap = ImportSwapFolders::at(root);
    try {
        if (QFileInfo::exists(swap.marker)) {
            recoverInterruptedImport(root);
            return {true, {}};
        }
        removeImportLeftovers(swap);
    } catch (const std::exception& error) {
        return {false, u" The import will be finished at the next start: "_s +
                           QString::fromUtf8(error.what())};
    }
    return {};
}

QCoro::Task<MigrationImportResult> runImport(MigrationFileCopier copier,
                                             std::shared_ptr<DiaryDatabase> liveDatabase,
                                             QString packageFolder,
                                             std::shared_ptr<LocalStorageService> storage,
                                             MigrationProgressCallback callback) {
    // The import replaces the media folders whole: not while they are checked.
    co_await MediaFolderGate::opened();
    const ProgressRelay progress(std::move(callback));
    progress.report(MigrationPhase::readingPackage);
    if (packageFolder.isEmpty() || !QFileInfo(packageFolder).isDir()) {
        throw MigrationError(u"Migration package does not exist: "_s + packageFolder);
    }
    packageFolder = QDir::cleanPath(QFileInfo(packageFolder).absoluteFilePath());
    std::function<MigrationManifest()> reading = [packageFolder] {
        return readManifestFile(packageFolder);
    };
    auto readTask = onPool<MigrationManifest>(std::move(reading));
    MigrationManifest manifest = co_await std::move(readTask);

    const auto folders = MigrationDataFolders::at(DiaryMigrationService::appDataRootPath());
    progress.report(MigrationPhase::checkingPackage, 0, manifest.mediaCount());
    std::function<QList<QStringList>()> checking = [manifest, packageFolder, folders] {
        return checkPackage(manifest, packageFolder, folders);
    };
    auto checkTask = onPool<QList<QStringList>>(std::move(checking));
    const QList<QStringList> sources = co_await std::move(checkTask);

    // From here on the live data changes; nothing may write into it.
    auto closing = closeLiveDatabase(liveDatabase);
    co_await std::move(closing);

    std::exception_ptr failure;
    try {
        auto staging = stageAndSwap(copier, manifest, sources, folders, storage, progress);
        co_await std::move(staging);
    } catch (const StoppedForTest&) {
        throw;  // stands for a kill: nothing more happens
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::function<Cleanup()> cleaning = [root = folders.root] {
            return cleanUpFailedImport(root);
        };
        auto cleanTask = onPool<Cleanup>(std::move(cleaning));
        const Cleanup cleanup = co_await std::move(cleanTask);
        if (!cleanup.finished) {
            if (cleanup.note.isEmpty()) std::rethrow_exception(failure);
            QString text = describe(failure).trimmed();
            if (!text.endsWith(u'.')) text += u'.';
            throw MigrationError(text + cleanup.note);
        }
    }

    progress.report(MigrationPhase::finishing);
    co_return MigrationImportResult{static_cast<int>(manifest.entries.size())};
}

}  // namespace

QString migrationPackageFolderName(const QDateTime& exportedAt) {
    return u"diary_migration_"_s +
           QLocale::c().toString(exportedAt.toLocalTime(), u"yyyyMMdd_HHmmss"_s);
}

DiaryMigrationService::DiaryMigrationService(MigrationFileCopier copier)
    : m_copier(copier ? std::move(copier) : MigrationFileCopier(&copyMigrationFile)) {}

QString DiaryMigrationService::appDataRootPath() {
    return QDir::cleanPath(PlatformServices::directories().documentsDirectory() + u"/velmora"_s);
}

QCoro::Task<MigrationExportResult> DiaryMigrationService::exportPackage(
    QList<DiaryEntry> activeEntries, QString targetFolder, QList<DiaryMood> moodLibrary,
    QStringList tagLibrary, QList<DiaryEntry> trashedEntries,
    MigrationProgressCallback progress) const {
    return runExport(m_copier, std::move(activeEntries), std::move(targetFolder),
                     std::move(moodLibrary), std::move(tagLibrary), std::move(trashedEntries),
                     std::move(progress));
}

QCoro::Task<MigrationImportResult> DiaryMigrationService::importPackage(
    std::shared_ptr<DiaryDatabase> liveDatabase, QString packageFolder,
    std::shared_ptr<LocalStorageService> storage, MigrationProgressCallback progress) const {
    return runImport(m_copier, std::move(liveDatabase), std::move(packageFolder),
                     std::move(storage), std::move(progress));
}

}  // namespace velmora
