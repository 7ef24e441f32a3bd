#pragma once

#include <QString>

#include <optional>

namespace velmora {

enum class LocationLookupFailure {
    serviceDisabled,  // the system's location services are off
    permissionDenied,
    permissionDeniedForever,
    positionUnavailable,
};

QString toName(LocationLookupFailure failure);

// The outcome of one lookup of the current place.
struct LocationLookupResult {
    bool success = false;
    std::optional<QString> placeName;              // on success
    std::optional<LocationLookupFailure> failure;  // when not successful
    // Why no position could be obtained, when the source said so.
    std::optional<QString> error;

    static LocationLookupResult succeeded(QString placeName);
    static LocationLookupResult failed(LocationLookupFailure failure,
                                       std::optional<QString> error = std::nullopt);

    friend bool operator==(const LocationLookupResult&, const LocationLookupResult&) = default;
};

}  // namespace velmora
