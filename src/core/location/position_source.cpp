/*
 * Accepts a position only when both coordinates are finite and within range, end values included.
 */
#include "core/location/position_source.h"

#include <cmath>

namespace velmora {

bool GeoPosition::isValid() const {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= 90.0 &&
           std::abs(longitude) <= 180.0;
}

}  // namespace velmora
