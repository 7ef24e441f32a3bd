#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace velmora {

// A point on the earth in degrees.
struct GeoPosition {
    double latitude = 0;
    double longitude = 0;

    // Finite and within the ranges of latitude and longitude. Sources hand out
    // "no fix" as NaN or out-of-range values, which must never reach a text.
    bool isValid() const;
    friend bool operator==(const GeoPosition&, const GeoPosition&) = default;
};

enum class LocationPermission { denied, deniedForever, whileInUse, always };

// How one request for the current position ended.
struct PositionOutcome {
    enum class Kind {
        position,          // a fix arrived
        timedOut,          // the time limit ran out first
        permissionDenied,  // the system refused to locate this program
        failed,            // any other failure of the source
    };
    Kind kind = Kind::failed;
    std::optional<GeoPosition> position;  // with Kind::position
    QString error;                        // with Kind::failed: what went wrong

    static PositionOutcome fix(GeoPosition position) { return {Kind::position, position, {}}; }
    static PositionOutcome timeout() { return {Kind::timedOut, std::nullopt, {}}; }
    static PositionOutcome refused() { return {Kind::permissionDenied, std::nullopt, {}}; }
    static PositionOutcome failure(QString error) {
        return {Kind::failed, std::nullopt, std::move(error)};
    }
};

// The system's location service. Checking whether it is on and checking or
// requesting permission may throw when the system itself fails; the other
// operations report their failures in their results.
class PositionSource {
public:
    virtual ~PositionSource() = default;

    virtual QCoro::Task<bool> isServiceEnabled() = 0;
    virtual QCoro::Task<LocationPermission> checkPermission() = 0;
    virtual QCoro::Task<LocationPermission> requestPermission() = 0;
    // One position of medium accuracy, waiting at most timeLimit.
    virtual QCoro::Task<PositionOutcome> currentPosition(std::chrono::milliseconds timeLimit) = 0;
    virtual QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() = 0;
};

}  // namespace velmora
