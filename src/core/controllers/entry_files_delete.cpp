/*
 * Deletes an entry in a fixed order: journal record, row, media files, then the record itself. The
 * record is dropped early only when deleting the row fails, since nothing is then left to finish.
 */
#include "core/controllers/entry_files_delete.h"

#include "core/container/pool_job.h"
#include "core/data/diary_repository.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/media_folder_gate.h"
#include "core/recovery/file_change_journal.h"

#include <qcoro/qcorofuture.h>

namespace velmora {

QCoro::Task<void> deleteEntryAndFiles(std::shared_ptr<LocalStorageService> storage,
                                      std::shared_ptr<DiaryRepository> repository, DiaryEntry entry,
                                      std::function<void()> afterRowDeleted) {
    // Its record and row change with its files: all after the start-up check.
    co_await MediaFolderGate::opened();
    // Stays empty for an entry without media, and the journal is then neither written nor cleaned
    // up.
    QString record;
    if (!entry.media.isEmpty()) {
        FileChangeRecord change{FileChangeRecord::Kind::deletion, entry.id, {}};
        // A deletion has no new location, so both halves of the pair are the same media item.
        for (const auto& media : entry.media) change.files.append({media, media});
        std::function<QString()> job = [root = storage->appRootDirectory(), change] {
            return FileChangeJournal::write(root, change);
        };
        auto future = runOnPool<QString>(std::move(job));
        record = co_await future;
    }
    try {
        auto removing = repository->deleteEntry(entry.id);
        co_await std::move(removing);
    } catch (...) {
        // The row and its files are still there.
        if (!record.isEmpty()) FileChangeJournal::remove(record);
        throw;
    }
    if (afterRowDeleted) afterRowDeleted();
    auto deleting = storage->deleteMediaFiles(entry.media);
    co_await std::move(deleting);
    // Not reached when deleteMediaFiles() throws, which leaves the record for the next start.
    if (!record.isEmpty()) FileChangeJournal::remove(record);
}

}  // namespace velmora
