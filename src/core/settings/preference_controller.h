#pragma once

#include "core/container/state_holder.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace velmora {

// A state holder for one stored preference. Changes are optimistic: the new
// value is published before the file is written, so every screen follows at
// once; a failed write publishes the failure, then the previous value, and
// hands the failure on to the caller.
template <class T>
class PreferenceController : public AsyncNotifier<T> {
protected:
    // The loaded value, or the fallback while loading or after a failed load.
    T currentOr(T fallback) const {
        const auto& state = this->state();
        return state.hasValue() ? state.value() : std::move(fallback);
    }

    // Call it outside the co_await expression (auto task = applyChange(...);
    // co_await std::move(task);): GCC 12 destroys temporaries of a co_await
    // full-expression twice, such as the std::function made from a lambda.
    QCoro::Task<void> applyChange(T next, T previous, std::function<QCoro::Task<void>()> write) {
        QPointer<StateHolderBase> self(this);
        this->setState(AsyncValue<T>::data(std::move(next)));
        std::exception_ptr failure;
        try {
            co_await write();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (self) {
                this->setState(AsyncValue<T>::error(failure));
                this->setState(AsyncValue<T>::data(std::move(previous)));
            }
            std::rethrow_exception(failure);
        }
    }
};

}  // namespace velmora
