#include "core/search/search_index_controller.h"

#include "core/container/app_container.h"
#include "core/container/guarded_task.h"
#include "core/controllers/diary_controller.h"
#include "core/controllers/diary_controller_providers.h"
#include "core/controllers/trash_diary_controller.h"
#include "core/search/entry_search.h"
#include "core/search/search_index.h"

namespace velmora {

SearchIndexController::SearchIndexController(AppContainer& container,
                                             std::shared_ptr<SearchIndex> index)
    : m_container(&container), m_index(std::move(index)) {
    // Several notices in one turn (a trash moves an entry between both lists)
    // make one update.
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { launchGuarded(this, update()); });
}

void SearchIndexController::start() {
    AppContainer* container = m_container;
    if (!container) return;
    container->observe(diaryControllerProvider, this, [this] { schedule(); });
    schedule();
}

void SearchIndexController::schedule() {
    m_timer.start();
}

QCoro::Task<void> SearchIndexController::update() {
    if (m_running) {
        m_again = true;
        co_return;
    }
    QPointer<SearchIndexController> self(this);
    AppContainer* container = m_container;
    if (!container) co_return;
    const auto diary = container->read(diaryControllerProvider);
    // The trash list is read only once the home list is there, so it never
    // queues before the first painted list.
    if (!diary->state().hasValue()) co_return;
    if (!m_observingTrash) {
        m_observingTrash = true;
        container->observe(trashDiaryControllerProvider, this, [this] { schedule(); });
    }
    const auto trash = container->read(trashDiaryControllerProvider);
    if (!trash->state().hasValue()) co_return;
    const QList<DiaryEntry> entries = diary->state().value() + trash->state().value();
    m_running = true;
    try {
        auto syncing = syncSearchIndex(m_index, entries);
        co_await std::move(syncing);
        if (!self) co_return;
        m_current = true;
    } catch (...) {
        // An index that cannot be written leaves searches to the plain scan.
        if (!self) co_return;
        m_current = false;
    }
    m_running = false;
    ++m_updates;
    emit stateChanged();
    if (m_again) {
        m_again = false;
        schedule();
    }
}

}  // namespace velmora
