#pragma once

#include "core/container/async_value.h"
#include "core/container/change_waiters.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace velmora {

// Base of every observable value the container holds. The container relays
// stateChanged() to whoever observes the entry.
class StateHolderBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Called by the container once the entry is registered, so a holder's
    // first load may already read other entries.
    virtual void start() {}
    // Called by the container when it disposes the entry. The object may live
    // on while someone still holds it, but the entry will never show its value.
    virtual void onDisposed() {}

Q_SIGNALS:
    void stateChanged();
};

// A holder whose value is loaded asynchronously by build(). Operations replace
// the state with setState().
template <class T>
class AsyncNotifier : public StateHolderBase {
public:
    using ValueType = T;

    AsyncNotifier() : m_waiters(std::make_shared<detail::ChangeWaiters>()) {}
    ~AsyncNotifier() override { m_waiters->dispose(); }

    const AsyncValue<T>& state() const { return m_state; }

    void start() override {
        if (m_started) return;
        m_started = true;
        runBuild();
    }

    // Waits until the state is no longer loading and gives the value (or
    // rethrows the error). Fails if the holder is disposed first.
    QCoro::Task<T> future() {
        // Held by the frame: `this` may be gone when the waiter wakes.
        const std::shared_ptr<detail::ChangeWaiters> waiters = m_waiters;
        while (m_state.isLoading()) {
            auto next = waiters->next();
            const bool disposed = co_await next;
            if (disposed) throw std::runtime_error("The value was disposed before it was ready.");
        }
        co_return m_state.value();
    }

    void onDisposed() override { m_waiters->dispose(); }

protected:
    virtual QCoro::Task<T> build() = 0;

    // A state set here supersedes any load still running: its result would
    // be older than this change.
    void setState(AsyncValue<T> state) {
        ++m_generation;
        applyState(std::move(state));
    }

    // Restart the load, showing loading first.
    void rebuild() {
        setState(AsyncValue<T>::loading());
        runBuild();
    }

private:
    void applyState(AsyncValue<T> state) {
        m_state = std::move(state);
        m_waiters->wake();
        Q_EMIT stateChanged();
    }

    QCoro::Task<void> runBuildTask() {
        QPointer<StateHolderBase> self(this);
        const quint64 generation = ++m_generation;
        try {
            T value = co_await build();
            if (self && generation == m_generation)
                applyState(AsyncValue<T>::data(std::move(value)));
        } catch (...) {
            if (self && generation == m_generation) {
                applyState(AsyncValue<T>::error(std::current_exception()));
            }
        }
    }
    void runBuild() { runBuildTask(); }

    std::shared_ptr<detail::ChangeWaiters> m_waiters;
    AsyncValue<T> m_state = AsyncValue<T>::loading();
    bool m_started = false;
    quint64 m_generation = 0;
};

// A value any screen may read and replace.
template <class T>
class StateValue : public StateHolderBase {
public:
    explicit StateValue(T initial = T()) : m_value(std::move(initial)) {}
    const T& value() const { return m_value; }
    void setValue(T value) {
        m_value = std::move(value);
        Q_EMIT stateChanged();
    }

private:
    T m_value;
};

// A value computed once from other entries; the container recreates it when
// an entry it watches changes.
template <class T>
class DerivedValue : public StateHolderBase {
public:
    explicit DerivedValue(T value) : m_value(std::move(value)) {}
    const T& value() const { return m_value; }

private:
    T m_value;
};

}  // namespace velmora
