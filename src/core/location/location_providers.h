#pragma once

#include "core/container/app_container.h"
#include "core/location/location_service.h"

namespace velmora {

// One lookup service for the life of the container, on the system's location
// service and the web service named by VELMORA_GEOCODER_URL (by default the
// public OpenStreetMap service). Releasing it closes its HTTP client.
extern const Provider<LocationService> locationServiceProvider;

}  // namespace velmora
