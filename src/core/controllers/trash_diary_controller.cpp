/*
 * Shows the trashed entries and carries out restoring and permanent deletion. Both actions put the
 * list into loading, handle the given entries one after another, then read the trash again and
 * publish it. A failure becomes the list's error state and is also rethrown to the caller.
 */
#include "core/controllers/trash_diary_controller.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/entry_files_delete.h"
#include "core/controllers/entry_files_move.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"
#include "core/platform/local_storage_service.h"

#include <QPointer>

namespace velmora {

TrashDiaryController::TrashDiaryController(AppContainer& container) : m_container(&container) {}

QCoro::Task<QList<DiaryEntry>> TrashDiaryController::build() {
    auto repository = containerOrThrow(m_container).read(diaryRepositoryProvider);
    co_return co_await repository->listTrashedEntries();
}

QCoro::Task<void> TrashDiaryController::restoreEntries(QList<DiaryEntry> entries) {
    // The controller may be destroyed while the coroutine is suspended, so self is tested before
    // each later setState(), and the container pointer is copied to stay reachable without this.
    QPointer<TrashDiaryController> self(this);
    const QPointer<AppContainer> container = m_container;
    setState(AsyncValue<QList<DiaryEntry>>::loading());
    bool restoredAny = false;
    try {
        auto repository = containerOrThrow(container).read(diaryRepositoryProvider);
        auto storage = container->read(localStorageServiceProvider);
        for (const auto& entry : entries) {
            auto restoring =
                moveEntryFiles(storage, repository, entry, EntryFilesDestination::live);
            co_await std::move(restoring);
            // Set only after an entry has been moved completely, so a failure on the very first
            // one leaves the active list alone.
            restoredAny = true;
        }
        // The rows are written whatever became of this list since.
        if (container) container->invalidate(diaryControllerProvider);
        if (!self) co_return;
        auto trashed = co_await repository->listTrashedEntries();
        if (self) setState(AsyncValue<QList<DiaryEntry>>::data(std::move(trashed)));
    } catch (...) {
        // Entries restored before the failure are active now.
        if (restoredAny && container) container->invalidate(diaryControllerProvider);
        if (self) setState(AsyncValue<QList<DiaryEntry>>::error(std::current_exception()));
        throw;
    }
}

// Unlike restoring, this adds nothing to the active list, so that list is not invalidated.
QCoro::Task<void> TrashDiaryController::clearTrash(QList<DiaryEntry> entries) {
    if (entries.isEmpty()) co_return;
    QPointer<TrashDiaryController> self(this);
    const QPointer<AppContainer> container = m_container;
    setState(AsyncValue<QList<DiaryEntry>>::loading());
    try {
        auto repository = containerOrThrow(container).read(diaryRepositoryProvider);
        auto storage = container->read(localStorageServiceProvider);
        for (const auto& entry : entries) {
            auto deleting = deleteEntryAndFiles(storage, repository, entry);
            // A failure here ends the loop: entries already deleted stay deleted and the remaining
            // ones are not tried.
            co_await std::move(deleting);
        }
        auto trashed = co_await repository->listTrashedEntries();
        if (self) setState(AsyncValue<QList<DiaryEntry>>::data(std::move(trashed)));
    } catch (...) {
        if (self) setState(AsyncValue<QList<DiaryEntry>>::error(std::current_exception()));
        throw;
    }
}

}  // namespace velmora
