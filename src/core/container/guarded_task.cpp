/*
 * Runs a task inside a wrapper coroutine that catches whatever it throws and hands it to a
 * callback.
 */
#include "core/container/guarded_task.h"

namespace velmora {
namespace {

// hadContext tells a destroyed context from one never given: with a null context, errors are still
// reported.
QCoro::Task<void> guard(QPointer<QObject> context, bool hadContext, QCoro::Task<void> task,
                        std::function<void(std::exception_ptr)> onError) {
    try {
        co_await std::move(task);
    } catch (...) {
        auto error = std::current_exception();
        // An answer for a screen that has gone is dropped.
        if (hadContext && !context) co_return;
        if (onError) onError(error);
    }
}

}  // namespace

void launchGuarded(QObject* context, QCoro::Task<void>&& task,
                   std::function<void(std::exception_ptr)> onError) {
    guard(QPointer<QObject>(context), context != nullptr, std::move(task), std::move(onError));
}

}  // namespace velmora
