#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace velmora::bench {

// Drives a coroutine to its end from main. The loop sleeps until an event
// comes, as the program's own does: a spinning wait would take a core from
// the workers and answer each of their results late.
template <class T>
T run(QCoro::Task<T> task) {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr failure;
    bool done = false;
    auto runner = [](QCoro::Task<T> inner, std::optional<Stored>& result,
                     std::exception_ptr& failure, bool& done) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                result = true;
            } else {
                result = co_await std::move(inner);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto running = runner(std::move(task), result, failure, done);
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (failure) std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs the event loop until done() holds; false when timeoutMs passed first.
// It sleeps until an event comes, as run() does; a timer wakes it every
// millisecond for what no event announces (a worker pool gone idle).
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 120000) {
    const QDeadlineTimer deadline(timeoutMs);
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.start(1);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace velmora::bench
