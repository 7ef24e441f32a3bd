/*
 * Counts the holds on the data layer and wakes whoever waits once the count is back at zero. A
 * Hold adds one when it is made and gives it back through release(), which its destructor also
 * calls. Coroutines wait for the released signal in waitUntilFree(), while deferWhileBusy() ties
 * an action to the same signal.
 */
#include "ui/widgets/data_layer_lock.h"

#include "kit/input_block_overlay.h"

#include <qcoro/qcorosignal.h>

#include <memory>

namespace velmora {

DataLayerLock& DataLayerLock::instance() {
    // Never destroyed: a hold or a waiter may still be around while the
    // program shuts down.
    static DataLayerLock* lock = new DataLayerLock;
    return *lock;
}

DataLayerLock::Hold DataLayerLock::hold(QWidget* window) {
    return Hold(this, window);
}

void DataLayerLock::acquire() {
    if (m_holds++ == 0) Q_EMIT busyChanged(true);
}

void DataLayerLock::releaseOne() {
    if (m_holds == 0) return;
    if (--m_holds > 0) return;
    Q_EMIT busyChanged(false);
    Q_EMIT released();
}

QCoro::Task<void> DataLayerLock::waitUntilFree() {
    // A new hold may begin between the release and this resumption.
    while (busy()) {
        auto freed = qCoro(this, &DataLayerLock::released);
        co_await std::move(freed);
    }
}

bool DataLayerLock::deferWhileBusy(QObject* context, std::function<void()> action) {
    if (!busy()) return false;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(
        this, &DataLayerLock::released, context ? context : this,
        [this, connection, action = std::move(action)] {
            // The call is queued, so a new hold may have begun since the signal; the connection
            // then stays and the action waits for the next release.
            if (busy()) return;
            disconnect(*connection);
            if (action) action();
        },
        Qt::QueuedConnection);
    return true;
}

DataLayerLock::Hold::Hold(DataLayerLock* lock, QWidget* window) : m_lock(lock) {
    m_lock->acquire();
    if (window) m_overlay = new InputBlockOverlay(window);
}

DataLayerLock::Hold::Hold(Hold&& other) noexcept
    : m_lock(std::exchange(other.m_lock, nullptr)), m_overlay(std::move(other.m_overlay)) {
    // The source's destructor runs release() too and would delete the overlay now owned here if
    // its pointer stayed set.
    other.m_overlay.clear();
}

DataLayerLock::Hold& DataLayerLock::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        release();
        m_lock = std::exchange(other.m_lock, nullptr);
        m_overlay = std::move(other.m_overlay);
        other.m_overlay.clear();
    }
    return *this;
}

DataLayerLock::Hold::~Hold() {
    release();
}

void DataLayerLock::Hold::release() {
    // The overlay goes before the count drops, so the window takes input again by the time slots
    // of released run.
    delete m_overlay.data();
    m_overlay.clear();
    if (DataLayerLock* lock = std::exchange(m_lock, nullptr)) lock->releaseOne();
}

}  // namespace velmora
