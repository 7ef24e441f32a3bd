/*
 * Gives each lookup failure its text name and builds the two shapes of a result: success with a
 * place name, or failure with a reason and perhaps an error text.
 */
#include "core/location/location_lookup_result.h"

namespace velmora {

QString toName(LocationLookupFailure failure) {
    switch (failure) {
        case LocationLookupFailure::serviceDisabled:
            return QStringLiteral("serviceDisabled");
        case LocationLookupFailure::permissionDenied:
            return QStringLiteral("permissionDenied");
        case LocationLookupFailure::permissionDeniedForever:
            return QStringLiteral("permissionDeniedForever");
        case LocationLookupFailure::positionUnavailable:
            return QStringLiteral("positionUnavailable");
    }
    // Reached only if the enum holds a value outside its enumerators, for instance after a cast.
    return QStringLiteral("positionUnavailable");
}

LocationLookupResult LocationLookupResult::succeeded(QString placeName) {
    // The values follow the struct's field order: success, placeName, failure, error. Reordering
    // those fields means changing both factories.
    return {true, std::move(placeName), std::nullopt, std::nullopt};
}

LocationLookupResult LocationLookupResult::failed(LocationLookupFailure failure,
                                                  std::optional<QString> error) {
    return {false, std::nullopt, failure, std::move(error)};
}

}  // namespace velmora
