/*
 * Defines the provider that creates the LocationService, joining Qt's position source to the
 * geocoder address read from the environment.
 */
#include "core/location/location_providers.h"

#include "core/location/qt_position_source.h"

namespace velmora {

const Provider<LocationService> locationServiceProvider(
    "locationServiceProvider", [](ProviderRef&) {
        return std::make_shared<LocationService>(std::make_shared<QtPositionSource>(),
                                                 ReverseGeocoder::baseUrlFromEnvironment());
    });

}  // namespace velmora
