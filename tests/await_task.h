#pragma once

#include "test_support.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace velmora::test {

namespace detail {

template <class T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>& result,
                         std::exception_ptr& error, bool& done) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            result = true;
        } else {
            result = co_await std::move(task);
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}

}  // namespace detail

// Runs the event loop until the task ends and gives its value or rethrows its
// failure. (QCoro::waitFor never returns when the task throws.)
template <class T>
T awaitTask(QCoro::Task<T> task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::settle(std::move(task), result, error, done);
    if (!waitUntil([&] { return done; }, 30000)) throw std::runtime_error("task did not finish");
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace velmora::test
