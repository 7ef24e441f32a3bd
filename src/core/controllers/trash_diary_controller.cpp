#include "core/controllers/trash_diary_controller.h"

#include "core/container/app_container.h"
#include "core/platform/local_storage_service.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"

#include <QPointer>

namespace velmora {

TrashDiaryController::TrashDiaryController(AppContainer& container) : m_container(&container) {}

QCoro::Task<QList<DiaryEntry>> TrashDiaryController::build() {
    auto repository = m_container->read(diaryRepositoryProvider);
    co_return co_await repository->listTrashedEntries();
}

QCoro::Task<void> TrashDiaryController::restoreEntries(QList<DiaryEntry> entries) {
    QPointer<TrashDiaryController> self(this);
    AppContainer* container = m_container;
    setState(AsyncValue<QList<DiaryEntry>>::loading());
    bool restoredAny = false;
    try {
        auto repository = container->read(diaryRepositoryProvider);
        auto storage = container->read(localStorageServiceProvider);
        for (const auto& entry : entries) {
            const QList<MediaFileMove> moves = co_await storage->restoreMediaFilesFromTrash(entry.media);
            QList<DiaryMedia> moved;
            moved.reserve(moves.size());
            for (const auto& move : moves) moved.append(move.after);
            const DiaryEntry restored = entry.copyWith(moved, {.trashedAt = std::nullopt});
            std::exception_ptr saveError;
            try {
                co_await repository->saveEntry(restored);
            } catch (...) {
                saveError = std::current_exception();
            }
            if (saveError) {
                // The row still points at the old folders: so must the files.
                try {
                    co_await storage->revertMediaMoves(moves);
                } catch (...) {
                }
                std::rethrow_exception(saveError);
            }
            restoredAny = true;
        }
        if (!self) co_return;
        container->invalidate(diaryControllerProvider);
        auto trashed = co_await repository->listTrashedEntries();
        if (self) setState(AsyncValue<QList<DiaryEntry>>::data(std::move(trashed)));
    } catch (...) {
        if (self) {
            // Entries restored before the failure are active now.
            if (restoredAny) container->invalidate(diaryControllerProvider);
            setState(AsyncValue<QList<DiaryEntry>>::error(std::current_exception()));
        }
        throw;
    }
}

QCoro::Task<void> TrashDiaryController::clearTrash(QList<DiaryEntry> entries) {
    if (entries.isEmpty()) co_return;
    QPointer<TrashDiaryController> self(this);
    AppContainer* container = m_container;
    setState(AsyncValue<QList<DiaryEntry>>::loading());
    try {
        auto repository = container->read(diaryRepositoryProvider);
        auto storage = container->read(localStorageServiceProvider);
        for (const auto& entry : entries) {
            co_await storage->deleteMediaFiles(entry.media);
            co_await repository->deleteEntry(entry.id);
        }
        auto trashed = co_await repository->listTrashedEntries();
        if (self) setState(AsyncValue<QList<DiaryEntry>>::data(std::move(trashed)));
    } catch (...) {
        if (self) setState(AsyncValue<QList<DiaryEntry>>::error(std::current_exception()));
        throw;
    }
}

}  // namespace velmora
