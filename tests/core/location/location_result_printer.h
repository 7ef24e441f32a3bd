/*
 * Prints a lookup result as text for GoogleTest, which finds this overload through
 * argument-dependent lookup because it sits in the namespace of the result type.
 */
#pragma once

#include "core/location/location_lookup_result.h"

#include <ostream>

namespace velmora {

// Readable failure messages for lookup results.
inline void PrintTo(const LocationLookupResult& result, std::ostream* out) {
    if (result.success) {
        *out << "success \"" << result.placeName.value_or(QString()).toStdString() << '"';
        return;
    }
    *out << "failure " << (result.failure ? toName(*result.failure).toStdString() : "(none)");
    if (result.error) *out << " (" << result.error->toStdString() << ')';
}

}  // namespace velmora
