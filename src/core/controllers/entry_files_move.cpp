#include "core/controllers/entry_files_move.h"

#include "core/container/async_value.h"
#include "core/container/pool_job.h"
#include "core/data/diary_repository.h"
#include "core/platform/local_storage_service.h"
#include "core/platform/media_folder_gate.h"
#include "core/recovery/file_change_journal.h"
#include "core/recovery/stopped_for_test.h"

#include <qcoro/qcorofuture.h>

#include <exception>
#include <stdexcept>

namespace velmora {
namespace {

QCoro::Task<QString> writeRecord(QString root, FileChangeRecord record) {
    std::function<QString()> job = [root, record] {
        return FileChangeJournal::write(root, record);
    };
    auto future = runOnPool<QString>(std::move(job));
    co_return co_await future;
}

bool movesAnything(const QList<MediaFileMove>& moves) {
    for (const auto& move : moves) {
        if (move.before.path != move.after.path) return true;
    }
    return false;
}

}  // namespace

QCoro::Task<DiaryEntry> moveEntryFiles(std::shared_ptr<LocalStorageService> storage,
                                       std::shared_ptr<DiaryRepository> repository,
                                       DiaryEntry entry, EntryFilesDestination destination,
                                       std::function<void()> beforeWrite) {
    // Its record and row change with its files: all after the start-up check.
    co_await MediaFolderGate::opened();
    const bool toTrash = destination == EntryFilesDestination::trash;
    const QList<MediaFileMove> planned = storage->planMediaMoves(entry.media, toTrash);
    // A process stopped between the moves and the row leaves this record, and
    // the next start moves the files back to where the row says they are.
    QString record;
    if (movesAnything(planned)) {
        auto recording = writeRecord(storage->appRootDirectory(),
                                     {FileChangeRecord::Kind::move, entry.id, planned});
        record = co_await std::move(recording);
    }
    // A failed move has already put its files back.
    QList<MediaFileMove> moves;
    try {
        auto moving = storage->performMediaMoves(planned);
        moves = co_await std::move(moving);
    } catch (const MediaMoveBackError&) {
        throw;  // files are stranded: the record lets the next start try again
    } catch (...) {
        if (!record.isEmpty()) FileChangeJournal::remove(record);
        throw;
    }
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
    } catch (const StoppedForTest&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (!record.isEmpty()) FileChangeJournal::remove(record);
        co_return row;
    }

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
    if (!record.isEmpty()) FileChangeJournal::remove(record);
    std::rethrow_exception(failure);
}

}  // namespace velmora
