#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace velmora::test {

// Creates a fresh HOME (with XDG folders inside) and points the process at it.
std::string makePrivateHome();
void removePrivateHome(const std::string& home);
// The private HOME of this process.
QString homePath();

// For a test whose media engine leaves threads the leak checker cannot stop
// (it crashes with "Tracer caught signal 11"): the process skips the leak
// check at its end. Use only there.
void skipLeakCheck();
bool leakCheckSkipped();

// Runs the event loop until the predicate holds or the timeout passes.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

// Waits for a coroutine in a test and gives its result or rethrows its error.
// (QCoro::waitFor of this QCoro version never returns when the task throws.)
template <class T>
T await(QCoro::Task<T> task, int timeoutMs = 10000) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [](QCoro::Task<T> inner, auto& result, std::exception_ptr& error,
                     bool& done) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(inner);
                result = true;
            } else {
                result = co_await std::move(inner);
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    auto running = runner(std::move(task), result, error, done);
    if (!waitUntil([&] { return done; }, timeoutMs)) {
        throw std::runtime_error("timed out waiting for a coroutine");
    }
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace velmora::test
