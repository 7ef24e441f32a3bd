#pragma once

#include <QObject>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace velmora {

// Waits until a condition holds, re-checked whenever source emits signal,
// or until the deadline passes. The wake is queued, so it never runs inside
// an emission of the source. Gives whether the condition holds at the end.
class CameraWait : public QObject {
    Q_OBJECT
public:
    explicit CameraWait(std::chrono::milliseconds timeout) {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, &CameraWait::settle);
        m_deadline.start(timeout);
    }
    void settle() {
        if (m_settled) return;
        m_settled = true;
        m_deadline.stop();
        QMetaObject::invokeMethod(this, &CameraWait::woken, Qt::QueuedConnection);
    }

Q_SIGNALS:
    void woken();

private:
    QTimer m_deadline;
    bool m_settled = false;
};

template <class Source, class Signal>
QCoro::Task<bool> waitForCondition(Source* source, Signal signal, std::function<bool()> done,
                                   std::chrono::milliseconds timeout) {
    if (done()) co_return true;
    CameraWait wait(timeout);
    QObject::connect(source, signal, &wait, [&wait, done] {
        if (done()) wait.settle();
    });
    QObject::connect(source, &QObject::destroyed, &wait, &CameraWait::settle);
    co_await qCoro(&wait, &CameraWait::woken);
    co_return done();
}

}  // namespace velmora
