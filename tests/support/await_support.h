#pragma once

// Waiting for the database's futures in tests, with their failures rethrown.

#include "test_support.h"

#include <QFuture>

#include <qcoro/qcorofuture.h>

namespace velmora::test {

namespace detail {
template <class T>
QCoro::Task<T> fromFuture(QFuture<T> future) {
    co_return co_await future;
}
inline QCoro::Task<void> fromFuture(QFuture<void> future) { co_await future; }
}  // namespace detail

template <class T>
T await(QFuture<T> future) {
    return await(detail::fromFuture(std::move(future)));
}

inline void await(QFuture<void> future) { await(detail::fromFuture(std::move(future))); }

}  // namespace velmora::test
