#pragma once

#include "core/location/position_source.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QGeoPositionInfoSource;

namespace velmora {

// The system's location service through Qt Positioning (GeoClue on Linux).
// Linux shows no permission dialog: GeoClue refuses a program while it asks
// for a position, so a refusal is learnt then, and asking for permission
// again only lets the next position request try once more. A machine without
// a position backend, or one whose backend offers no positioning method
// (GeoClue missing, or location turned off in the desktop's privacy
// settings), counts as location services being off, known at once instead of
// after the whole time limit.
class QtPositionSource : public PositionSource {
public:
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    // The platform's default source.
    QtPositionSource();
    // Tests hand in a source of their own; a factory may give none.
    explicit QtPositionSource(SourceFactory factory);
    ~QtPositionSource() override;

    QCoro::Task<bool> isServiceEnabled() override;
    QCoro::Task<LocationPermission> checkPermission() override;
    QCoro::Task<LocationPermission> requestPermission() override;
    QCoro::Task<PositionOutcome> currentPosition(std::chrono::milliseconds timeLimit) override;
    QCoro::Task<std::optional<GeoPosition>> lastKnownPosition() override;

private:
    QGeoPositionInfoSource* source();

    SourceFactory m_factory;
    QObject m_owner;
    QPointer<QGeoPositionInfoSource> m_source;
    bool m_created = false;
    bool m_refused = false;
};

}  // namespace velmora
