#pragma once

#include "core/location/location_lookup_result.h"
#include "core/location/position_source.h"
#include "core/location/reverse_geocoder.h"

#include <QLocale>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace velmora {

struct LocationServiceLimits {
    std::chrono::milliseconds positionTimeLimit{15'000};
    ReverseGeocoderLimits geocoder;
};

// Turns the computer's current position into a short place name in the
// display language: the web service's address when it gives one, else the
// coordinates. Several lookups may run at once; nothing is cached.
class LocationService {
public:
    LocationService(std::shared_ptr<PositionSource> positions, QUrl geocoderBaseUrl,
                    LocationServiceLimits limits = {});
    // Closes the HTTP client: lookups still waiting on the web service end
    // with the coordinates.
    ~LocationService();
    LocationService(const LocationService&) = delete;
    LocationService& operator=(const LocationService&) = delete;

    // Never fails for network reasons; only an unexpected failure of the
    // system while checking the service or the permission is thrown. The
    // lookup may outlive this object.
    QCoro::Task<LocationLookupResult> lookupCurrentLocation(QLocale displayLocale);

private:
    std::shared_ptr<PositionSource> m_positions;
    std::shared_ptr<ReverseGeocoder> m_geocoder;
    LocationServiceLimits m_limits;
};

}  // namespace velmora
