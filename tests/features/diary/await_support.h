/*
 * Turns tasks and futures into blocking calls: await runs an event loop until the work ends, then
 * returns its value or throws its exception. A future is first wrapped in a task, so both kinds
 * pass through the same capture step.
 */
#pragma once

// Waiting for futures and tasks in tests. QCoro::waitFor never returns when
// the awaited work throws, so failures are carried out of the loop by hand.

#include <QFuture>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>

namespace velmora::test {

namespace detail {
template <class T>
struct Outcome {
    // Optional, so T needs no default constructor; it stays empty when the task throws.
    std::optional<T> value;
    std::exception_ptr error;
};

// Writes through a reference, so the outcome must outlive the task; await keeps it on its stack
// until waitFor returns.
template <class T>
QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T>& outcome) {
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.error = std::current_exception();
    }
}

inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
}

template <class T>
QCoro::Task<T> fromFuture(QFuture<T> future) {
    co_return co_await future;
}
inline QCoro::Task<void> fromFuture(QFuture<void> future) { co_await future; }
}  // namespace detail

template <class T>
T await(QCoro::Task<T> task) {
    detail::Outcome<T> outcome;
    QCoro::waitFor(detail::capture(std::move(task), outcome));
    // Checked before the value, which is empty after a failure.
    if (outcome.error) std::rethrow_exception(outcome.error);
    return std::move(*outcome.value);
}

inline void await(QCoro::Task<void> task) {
    std::exception_ptr error;
    QCoro::waitFor(detail::captureVoid(std::move(task), error));
    if (error) std::rethrow_exception(error);
}

template <class T>
T await(QFuture<T> future) {
    return await(detail::fromFuture(std::move(future)));
}

inline void await(QFuture<void> future) { await(detail::fromFuture(std::move(future))); }

}  // namespace velmora::test
