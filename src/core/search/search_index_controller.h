#pragma once

#include "core/container/state_holder.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace velmora {

class AppContainer;
class SearchIndex;

// Keeps the search index in step with the diary. It listens to the entry
// lists' own change notices (active and trash), so every write that updates
// them — save, trash, restore, deletion for good, a mood change, an import
// that replaces the data layer — brings the index along, without each of
// those flows knowing about search. stateChanged() follows every finished
// update, so an open search can ask again.
class SearchIndexController : public StateHolderBase {
public:
    SearchIndexController(AppContainer& container, std::shared_ptr<SearchIndex> index);

    const std::shared_ptr<SearchIndex>& index() const { return m_index; }
    // Whether an update has finished since start: until then queries scan.
    bool isCurrent() const { return m_current; }
    // Updates finished so far; for tests and benchmarks.
    int updates() const { return m_updates; }

    void start() override;

private:
    void schedule();
    QCoro::Task<void> update();

    QPointer<AppContainer> m_container;
    std::shared_ptr<SearchIndex> m_index;
    QTimer m_timer;
    bool m_observingTrash = false;
    bool m_running = false;
    bool m_again = false;
    bool m_current = false;
    int m_updates = 0;
};

}  // namespace velmora
