#include "core/controllers/diary_controller.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/entry_files_move.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"
#include "core/platform/local_storage_service.h"

#include <QPointer>

#include <algorithm>
#include <functional>

namespace velmora {

DiaryController::DiaryController(AppContainer& container) : m_container(&container) {}

QCoro::Task<QList<DiaryEntry>> DiaryController::build() {
    auto repository = containerOrThrow(m_container).read(diaryRepositoryProvider);
    co_return co_await repository->listEntries();
}

template <class Write>
QCoro::Task<DiaryEntry> DiaryController::putInPlace(Write write) {
    QPointer<DiaryController> self(this);
    const QPointer<AppContainer> container = m_container;
    const AsyncValue<QList<DiaryEntry>> remembered = state();
    auto repository = containerOrThrow(container).read(diaryRepositoryProvider);
    try {
        QList<DiaryEntry> current;
        if (remembered.hasValue()) {
            current = remembered.value();
        } else {
            bool loaded = false;
            if (remembered.isLoading()) {
                // The first load is under way: its list is the one to extend.
                try {
                    current = co_await future();
                    loaded = true;
                } catch (...) {
                }
            }
            if (!loaded) current = co_await repository->listEntries();
        }
        DiaryEntry record = co_await write(repository);
        // The row is written whatever became of this list since.
        if (container) container->invalidate(tagLibraryControllerProvider);
        if (!self) co_return record;
        current.erase(
            std::remove_if(current.begin(), current.end(),
                           [&](const DiaryEntry& e) { return e.id == record.id || e.isTrashed(); }),
            current.end());
        // The list is already newest first: the record goes after every entry
        // at least as new, as a stable sort would put it. Comparing local
        // times is costly, so a binary search keeps this cheap for long lists.
        const qint64 created = record.createdAt.toMSecsSinceEpoch();
        const auto at = std::partition_point(
            current.begin(), current.end(),
            [created](const DiaryEntry& e) { return e.createdAt.toMSecsSinceEpoch() >= created; });
        current.insert(at, record);
        setState(AsyncValue<QList<DiaryEntry>>::data(std::move(current)));
        co_return record;
    } catch (...) {
        if (self) {
            if (remembered.hasValue()) {
                setState(remembered);
            } else {
                setState(AsyncValue<QList<DiaryEntry>>::error(std::current_exception()));
            }
        }
        throw;
    }
}

QCoro::Task<DiaryEntry> DiaryController::addEntry(QString title, QString content, DiaryMood mood,
                                                  std::optional<QString> location, QStringList tags,
                                                  QList<DiaryMedia> media,
                                                  std::optional<DiaryEntryAiAnalysis> aiAnalysis) {
    // Named first: a lambda inside a co_await expression is destroyed twice by GCC 12.
    auto write = [=](std::shared_ptr<DiaryRepository> repository) {
        return repository->createEntry(title, content, mood, location, tags, media, aiAnalysis);
    };
    auto task = putInPlace(std::move(write));
    co_return co_await std::move(task);
}

QCoro::Task<DiaryEntry> DiaryController::updateEntry(
    DiaryEntry existing, QString title, QString content, DiaryMood mood,
    std::optional<QString> location, QStringList tags, QList<DiaryMedia> media,
    std::optional<DiaryEntryAiAnalysis> aiAnalysis) {
    auto write = [=](std::shared_ptr<DiaryRepository> repository) {
        return repository->updateEntry(existing, title, content, mood, location, tags, media,
                                       aiAnalysis);
    };
    auto task = putInPlace(std::move(write));
    co_return co_await std::move(task);
}

QCoro::Task<void> DiaryController::moveEntryToTrash(DiaryEntry entry) {
    QPointer<DiaryController> self(this);
    const QPointer<AppContainer> container = m_container;
    auto storage = containerOrThrow(container).read(localStorageServiceProvider);
    auto repository = container->read(diaryRepositoryProvider);
    const QString id = entry.id;
    bool writing = false;
    // The list as it stood when the write began; the loading state below
    // leaves it the only holder, so taking the entry out copies nothing.
    std::optional<QList<DiaryEntry>> before;
    // Once this list is gone (the data layer may have been replaced since
    // the files moved) the row is not written: the files go back and the
    // caller learns that the entry was not trashed.
    std::function<void()> beforeWrite = [this, self, &writing, &before] {
        if (!self) {
            throw std::runtime_error(
                "The diary was closed before the entry could be moved to the trash; it stays in "
                "the diary.");
        }
        writing = true;
        if (state().hasValue()) before = state().value();
        setState(AsyncValue<QList<DiaryEntry>>::loading());
    };
    try {
        auto moving = moveEntryFiles(storage, repository, std::move(entry),
                                     EntryFilesDestination::trash, std::move(beforeWrite));
        co_await std::move(moving);
        if (container) container->invalidate(trashDiaryControllerProvider);
        if (!self) co_return;
        // A list set meanwhile by another write is newer than the one kept.
        if (state().hasValue()) before = state().value();
        QList<DiaryEntry> entries;
        if (before) {
            entries = std::move(*before);
            before.reset();
            entries.removeIf([&](const DiaryEntry& e) { return e.id == id; });
        } else {
            // Nothing was listed yet: the stored list is the one to show.
            entries = co_await repository->listEntries();
        }
        if (self) setState(AsyncValue<QList<DiaryEntry>>::data(std::move(entries)));
    } catch (...) {
        // A failure before the write leaves the state as it is.
        if (self && writing) {
            setState(AsyncValue<QList<DiaryEntry>>::error(std::current_exception()));
        }
        throw;
    }
}

}  // namespace velmora
