#pragma once

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace velmora {

class InputBlockOverlay;

// The diary's data layer (database, repository, controllers) is torn down and
// rebuilt while the program runs in one case: a migration import replaces the
// files under it and the holders are re-created afterwards. Until both are
// done, nothing else may read or write through it: a write would land in files
// that are being replaced, or fail on the closed database. One lock for the
// process: the import holds it, and everything that writes waits for it.
//
// Holding it with a window also covers that window with an InputBlockOverlay,
// so the user can neither navigate nor edit meanwhile.
//
// Users of the data layer:
//   - a coroutine that is about to write (save an entry, restore or empty the
//     trash, ...) awaits waitUntilFree() first, then checks its screen still
//     exists, and only then reads the repository or controller from the
//     container: instances read before the wait may have been disposed;
//   - an event handler that can't wait (closing the window) asks
//     deferWhileBusy() and, when it answers true, refuses the event; the
//     action given runs once the lock is free.
class DataLayerLock : public QObject {
    Q_OBJECT
public:
    static DataLayerLock& instance();

    // One hold of the lock; it ends when released or destroyed. Move-only.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold();

        bool isHeld() const { return m_lock != nullptr; }
        // Removes the window's overlay, then frees the lock if this was the
        // last hold. Again: nothing.
        void release();

    private:
        friend class DataLayerLock;
        Hold(DataLayerLock* lock, QWidget* window);
        DataLayerLock* m_lock = nullptr;
        QPointer<InputBlockOverlay> m_overlay;
    };

    // Takes the lock. With a window (any widget of it), that window takes no
    // input until the hold ends.
    [[nodiscard]] Hold hold(QWidget* window = nullptr);

    bool busy() const { return m_holds > 0; }

    // Resolves at once when the lock is free, else after the last hold ends.
    QCoro::Task<void> waitUntilFree();

    // Free: returns false and does nothing. Busy: returns true, and runs
    // action once, after the lock is freed, if context still exists then.
    bool deferWhileBusy(QObject* context, std::function<void()> action);

Q_SIGNALS:
    void busyChanged(bool busy);
    // The last hold ended.
    void released();

private:
    DataLayerLock() = default;
    void acquire();
    void releaseOne();
    int m_holds = 0;
};

}  // namespace velmora
