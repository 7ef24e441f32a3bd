#pragma once

#include <QtGlobal>

#include <coroutine>
#include <memory>
#include <vector>

namespace velmora::detail {

// Coroutines waiting for a state holder's next change. Kept apart from the
// holder's signals because disposal disconnects those, and a waiter must still
// learn that the holder is gone. Shared with the waiters, so it outlives the
// holder. Waiters resume on a later turn of the event loop, never inside the
// call that woke them (which may be the holder's destructor).
class ChangeWaiters : public std::enable_shared_from_this<ChangeWaiters> {
public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<ChangeWaiters> waiters);
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        // True when the holder was disposed while this waiter waited.
        bool await_resume() const noexcept;

    private:
        std::shared_ptr<ChangeWaiters> m_waiters;
        // Dropped with the waiting coroutine's frame, so a wake-up that comes
        // after the frame was destroyed finds nothing to resume.
        std::shared_ptr<std::coroutine_handle<>> m_slot;
        quint64 m_disposalsBefore;
    };

    // Name the awaiter in a variable before co_await: GCC 12 destroys
    // temporaries inside a co_await expression twice.
    Awaiter next() { return Awaiter(shared_from_this()); }
    void wake();
    // Wakes every waiter with the news that the holder is gone.
    void dispose();

private:
    std::vector<std::weak_ptr<std::coroutine_handle<>>> m_waiting;
    quint64 m_disposals = 0;
};

}  // namespace velmora::detail
