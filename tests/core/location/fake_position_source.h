/*
 * Stands in for the platform's location service, with answers that a test sets through public
 * fields before or during a lookup. Requests for permission and position are counted, so a test
 * can also check what was asked. A held position request stays suspended on a promise until the
 * test completes it.
 */
#pragma once

#include "core/location/position_source.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace velmora::test {

// A location service answering as the test sets it. With holdPosition, the
// position request waits until release() is called.
class FakePositionSource : public PositionSource {
public:
    bool enabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    LocationPermission permissionAfterRequest = LocationPermission::whileInUse;
    PositionOutcome outcome = PositionOutcome::fix({31.230416, 121.473701});
    std::optional<GeoPosition> lastKnown;
    bool failPermissionCheck = false;
    bool failPositionRequest = false;
    bool holdPosition = false;

    int permissionRequests = 0;
    int positionRequests = 0;

    QCoro::Task<bool> isServiceEnabled() override { co_return enabled; }

    QCoro::Task<LocationPermission> checkPermission() override {
        // Thrown inside a coroutine, the exception is stored in the task and reaches the caller
        // when it awaits the result.
        if (failPermissionCheck) throw std::runtime_error("permission check broke");
        co_return permission;
    }

    QCoro::Task<LocationPermission> requestPermission() override {
        ++permissionRequests;
        // The answer is kept, so a later permission check agrees with it.
        permission = permissionAfterRequest;
        co_return permission;
    }

    QCoro::Task<PositionOutcome> currentPosition(std::chrono::milliseconds) override {
        ++positionRequests;
        if (failPositionRequest) throw std::runtime_error("position request broke");
        if (holdPosition) {
            m_held = std::make_unique<QPromise<PositionOutcome>>();
            QFuture<PositionOutcome> future = m_held->future();
            m_held->start();
            co_return co_await future;
        }
        co_return outcome;
    }

    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override { co_return lastKnown; }

    bool isHolding() const { return m_held != nullptr; }
    // Call this only while a request is held, since the promise is used unchecked. The outcome is
    // read here, so a test may still change it during the wait.
    void release() {
        m_held->addResult(outcome);
        m_held->finish();
        m_held.reset();
    }

private:
    std::unique_ptr<QPromise<PositionOutcome>> m_held;
};

}  // namespace velmora::test
