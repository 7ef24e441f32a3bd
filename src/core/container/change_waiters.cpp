/*
 * Parks suspended coroutines as weak references to shared handle slots and resumes them in a batch
 * on a change or a disposal. An awaiter tells the two apart by comparing the disposal count at its
 * construction with the count when it resumes.
 */
#include "core/container/change_waiters.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

namespace velmora::detail {

namespace {

void resume(const std::weak_ptr<std::coroutine_handle<>>& waiting) {
    const auto slot = waiting.lock();
    if (!slot || !*slot) return;
    std::exchange(*slot, {}).resume();
}

}  // namespace

ChangeWaiters::Awaiter::Awaiter(std::shared_ptr<ChangeWaiters> waiters)
    : m_waiters(std::move(waiters)),
      m_slot(std::make_shared<std::coroutine_handle<>>()),
      m_disposalsBefore(m_waiters->m_disposals) {}

void ChangeWaiters::Awaiter::await_suspend(std::coroutine_handle<> handle) {
    *m_slot = handle;
    m_waiters->m_waiting.push_back(m_slot);
}

bool ChangeWaiters::Awaiter::await_resume() const noexcept {
    return m_waiters->m_disposals != m_disposalsBefore;
}

void ChangeWaiters::wake() {
    // Emptying the list first lets a coroutine that waits again while being resumed join the next
    // batch instead of altering this loop.
    const auto waiting = std::exchange(m_waiting, {});
    QCoreApplication* app = QCoreApplication::instance();
    for (const auto& one : waiting) {
        if (app) {
            QMetaObject::invokeMethod(
                app, [one] { resume(one); }, Qt::QueuedConnection);
        } else {
            resume(one);
        }
    }
}

void ChangeWaiters::dispose() {
    ++m_disposals;
    wake();
}

}  // namespace velmora::detail
