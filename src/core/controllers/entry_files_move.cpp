#include "core/controllers/entry_files_move.h"

#include "core/container/async_value.h"
#include "core/data/diary_repository.h"
#include "core/platform/local_storage_service.h"

#include <exception>
#include <stdexcept>

namespace velmora {

QCoro::Task<DiaryEntry> moveEntryFiles(std::shared_ptr<LocalStorageService> storage,
                                       std::shared_ptr<DiaryRepository> repository,
                                       DiaryEntry entry, EntryFilesDestination destination,
                                       std::function<void()> beforeWrite) {
    const bool toTrash = destination == EntryFilesDestination::trash;
    // A failed move has already put its files back.
    auto moving = toTrash ? storage->moveMediaFilesToTrash(entry.media)
                          : storage->restoreMediaFilesFromTrash(entry.media);
    const QList<MediaFileMove> moves = co_await std::move(moving);
    QList<DiaryMedia> moved;
    moved.reserve(moves.size());
    for (const auto& move : moves) moved.append(move.after);
    const DiaryEntry row = toTrash
                               ? entry.copyWith(moved, {.trashedAt = QDateTime::currentDateTime()})
                               : entry.copyWith(moved, {.trashedAt = std::nullopt});

    std::exception_ptr failure;
    try {
        if (beforeWrite) beforeWrite();
        auto writing = repository->saveEntry(row);
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return row;

    // The stored row still names the old paths: so must the files.
    std::exception_ptr revertError;
    try {
        auto reverting = storage->revertMediaMoves(moves);
        co_await std::move(reverting);
    } catch (const MediaMoveBackError& error) {
        revertError =
            std::make_exception_ptr(MediaMoveBackError(errorText(failure), error.stranded()));
    } catch (...) {
        revertError = std::make_exception_ptr(
            std::runtime_error(QStringLiteral("%1 Moving the files back failed too: %2")
                                   .arg(errorText(failure), errorText(std::current_exception()))
                                   .toStdString()));
    }
    if (revertError) std::rethrow_exception(revertError);
    std::rethrow_exception(failure);
}

}  // namespace velmora
