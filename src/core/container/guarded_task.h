#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

namespace velmora {

// Starts a coroutine from a button, a timer or a signal and keeps it from
// throwing into the event loop: whatever escapes goes to onError, and only while
// the context (usually the screen) still exists.
void launchGuarded(QObject* context, QCoro::Task<void>&& task,
                   std::function<void(std::exception_ptr)> onError = {});

}  // namespace velmora
