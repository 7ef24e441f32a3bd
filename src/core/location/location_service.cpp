/*
 * Runs a location lookup as one coroutine: it checks that the service is on, settles the
 * permission, obtains a position and turns it into a name. Each stage ends the lookup early with
 * its own failure, except the naming stage, which falls back to coordinates. The two helpers in
 * front wrap the position source so that its exceptions and invalid positions become ordinary
 * values. The coroutine works on its own shared pointers, which is why it can go on after the
 * service is destroyed.
 */
#include "core/location/location_service.h"

#include "core/location/place_name_formatter.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// The shared pointer is taken by value so that the coroutine frame keeps the source alive while it
// waits.
QCoro::Task<std::optional<GeoPosition>> lastKnown(std::shared_ptr<PositionSource> positions) {
    try {
        auto task = positions->lastKnownPosition();
        const std::optional<GeoPosition> position = co_await std::move(task);
        // A source may report "no fix" as NaN; that is no position at all.
        if (position && position->isValid()) co_return position;
    } catch (const std::exception&) {
    }
    // An invalid position, a missing one and an exception all end here, because this is already
    // the fallback and has nothing further to report.
    co_return std::nullopt;
}

QCoro::Task<PositionOutcome> currentPosition(std::shared_ptr<PositionSource> positions,
                                             std::chrono::milliseconds timeLimit) {
    try {
        auto task = positions->currentPosition(timeLimit);
        PositionOutcome outcome = co_await std::move(task);
        // An outcome can claim a position yet hold none, or hold an invalid one. Turning that into
        // a failure here lets the caller use the position without checking it again.
        if (outcome.kind == PositionOutcome::Kind::position &&
            !(outcome.position && outcome.position->isValid())) {
            co_return PositionOutcome::failure(u"the location service gave no valid position"_s);
        }
        co_return outcome;
    } catch (const std::exception& error) {
        co_return PositionOutcome::failure(QString::fromUtf8(error.what()));
    }
}

}  // namespace

LocationService::LocationService(std::shared_ptr<PositionSource> positions, QUrl geocoderBaseUrl,
                                 LocationServiceLimits limits)
    : m_positions(std::move(positions)),
      m_geocoder(std::make_shared<ReverseGeocoder>(std::move(geocoderBaseUrl), limits.geocoder)),
      m_limits(limits) {}

LocationService::~LocationService() {
    // Running lookups hold their own share of the geocoder, so releasing m_geocoder alone would
    // not stop them. Closing it explicitly does.
    m_geocoder->close();
}

QCoro::Task<LocationLookupResult> LocationService::lookupCurrentLocation(QLocale displayLocale) {
    // Copies: nothing below touches this object after the first wait.
    const std::shared_ptr<PositionSource> positions = m_positions;
    const std::shared_ptr<ReverseGeocoder> geocoder = m_geocoder;
    const std::chrono::milliseconds positionTimeLimit = m_limits.positionTimeLimit;

    auto enabledTask = positions->isServiceEnabled();
    if (!co_await std::move(enabledTask)) {
        co_return LocationLookupResult::failed(LocationLookupFailure::serviceDisabled);
    }

    auto permissionTask = positions->checkPermission();
    LocationPermission permission = co_await std::move(permissionTask);
    // Only a plain denial leads to a request, and it is made once. The answer replaces the old
    // value, so both checks below judge the final state.
    if (permission == LocationPermission::denied) {
        auto requestTask = positions->requestPermission();
        permission = co_await std::move(requestTask);
    }
    if (permission == LocationPermission::denied) {
        co_return LocationLookupResult::failed(LocationLookupFailure::permissionDenied);
    }
    if (permission == LocationPermission::deniedForever) {
        co_return LocationLookupResult::failed(LocationLookupFailure::permissionDeniedForever);
    }

    std::optional<GeoPosition> position;
    auto positionTask = currentPosition(positions, positionTimeLimit);
    const PositionOutcome outcome = co_await std::move(positionTask);
    switch (outcome.kind) {
        case PositionOutcome::Kind::position:
            position = outcome.position;
            break;
        // A timeout carries no error text. If there is no last known position either, the check
        // after the switch reports the failure without a reason.
        case PositionOutcome::Kind::timedOut: {
            auto lastTask = lastKnown(positions);
            position = co_await std::move(lastTask);
            break;
        }
        case PositionOutcome::Kind::permissionDenied:
            // Where the system refuses only when asked for a position.
            co_return LocationLookupResult::failed(LocationLookupFailure::permissionDenied);
        // The last known position is tried here too, but when it is missing the source's own error
        // is passed on.
        case PositionOutcome::Kind::failed: {
            auto lastTask = lastKnown(positions);
            position = co_await std::move(lastTask);
            if (!position) {
                co_return LocationLookupResult::failed(LocationLookupFailure::positionUnavailable,
                                                       outcome.error);
            }
            break;
        }
    }
    if (!position)
        co_return LocationLookupResult::failed(LocationLookupFailure::positionUnavailable);

    auto placeTask = geocoder->placeName(*position, displayLocale);
    const std::optional<QString> placeName = co_await std::move(placeTask);
    // A missing name is not a failure: the position is known, so the lookup still succeeds with
    // the coordinates as its text.
    co_return LocationLookupResult::succeeded(
        placeName ? *placeName : PlaceNameFormatter::formatCoordinates(*position, displayLocale));
}

}  // namespace velmora
