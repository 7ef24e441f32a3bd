// A reverse-geocoding answer body, read in both display languages.
#include "core/location/place_name_formatter.h"

#include <cstdint>
#include <cstdlib>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (const QLocale& locale : {chinese, english}) {
        const auto name = PlaceNameFormatter::placeNameFromAnswer(body, locale);
        if (name && name->trimmed().isEmpty()) std::abort();  // a name is never blank
    }
    return 0;
}
