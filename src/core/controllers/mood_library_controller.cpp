/*
 * Loads the mood library and changes it through the repository. saveMood() and resetToDefaults()
 * show loading, start a write and pass it to afterChange(), which waits for it, invalidates both
 * entry lists and reads the moods again. A failure there becomes the state and is also rethrown to
 * the caller.
 */
#include "core/controllers/mood_library_controller.h"

#include "core/container/app_container.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/data/diary_data_providers.h"
#include "core/data/diary_repository.h"
#include "core/platform/platform_services.h"

#include <QPointer>

#include <algorithm>

namespace velmora {

MoodLibraryController::MoodLibraryController(AppContainer& container) : m_container(&container) {}

QCoro::Task<QList<DiaryMood>> MoodLibraryController::build() {
    auto repository = containerOrThrow(m_container).read(diaryRepositoryProvider);
    co_return co_await repository->listMoodLibrary();
}

QCoro::Task<void> MoodLibraryController::afterChange(std::shared_ptr<DiaryRepository> repository,
                                                     QCoro::Task<void> write) {
    // Both pointers live in the coroutine frame, because the controller or the container may be
    // destroyed during either wait below; members must not be touched once self is null.
    QPointer<MoodLibraryController> self(this);
    const QPointer<AppContainer> container = m_container;
    try {
        // QCoro tasks start when they are created, so the write may already be under way; this
        // waits for its end or its exception.
        co_await std::move(write);
        // The moods are written whatever became of this list since.
        if (container) {
            container->invalidate(diaryControllerProvider);
            container->invalidate(trashDiaryControllerProvider);
        }
        if (!self) co_return;
        auto moods = co_await repository->listMoodLibrary();
        if (self) setState(AsyncValue<QList<DiaryMood>>::data(std::move(moods)));
    } catch (...) {
        if (self) setState(AsyncValue<QList<DiaryMood>>::error(std::current_exception()));
        throw;
    }
}

QCoro::Task<void> MoodLibraryController::saveMood(DiaryMood mood) {
    setState(AsyncValue<QList<DiaryMood>>::loading());
    auto repository = containerOrThrow(m_container).read(diaryRepositoryProvider);
    auto write = repository->saveMood(std::move(mood));
    auto changing = afterChange(repository, std::move(write));
    co_await std::move(changing);
}

QCoro::Task<DiaryMood> MoodLibraryController::createMood(QString emoji, QString label) {
    QPointer<MoodLibraryController> self(this);
    auto repository = containerOrThrow(m_container).read(diaryRepositoryProvider);
    QList<DiaryMood> library;
    if (const auto* loaded = state().valueOrNull()) {
        library = *loaded;
    } else {
        // Without a loaded list the stored one is read, since the new sort order depends on the
        // whole library.
        library = co_await repository->listMoodLibrary();
    }
    // One past the largest sortOrder, not the number of moods: orders 0, 1 and 5 give 6, while a
    // count would give 3 and place the mood before the last. An empty library gives 0.
    int sortOrder = 0;
    if (!library.isEmpty()) {
        const auto largest = std::max_element(
            library.cbegin(), library.cend(),
            [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
        sortOrder = largest->sortOrder + 1;
    }
    DiaryMood mood;
    mood.id = QStringLiteral("custom_") + PlatformServices::uuid().v4();
    mood.emoji = emoji.trimmed();
    mood.label = label.trimmed();
    mood.isDefault = false;
    mood.sortOrder = sortOrder;
    // The controller may have gone during the read above; the mood is then written straight
    // through the repository, with no state to update.
    if (self) {
        co_await saveMood(mood);
    } else {
        co_await repository->saveMood(mood);
    }
    if (mood.emoji.isEmpty()) mood.emoji = QStringLiteral("🙂");
    co_return mood;
}

QCoro::Task<void> MoodLibraryController::resetToDefaults() {
    setState(AsyncValue<QList<DiaryMood>>::loading());
    auto repository = containerOrThrow(m_container).read(diaryRepositoryProvider);
    auto write = repository->resetMoodLibraryToDefaults();
    auto changing = afterChange(repository, std::move(write));
    co_await std::move(changing);
}

}  // namespace velmora
