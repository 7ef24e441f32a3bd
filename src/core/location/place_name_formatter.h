#pragma once

#include "core/location/position_source.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

// Turns reverse-geocoding answers and positions into short place names in the
// display language. Numbers are written the same under every process locale.
class PlaceNameFormatter {
public:
    // Chinese rules exactly for a display locale whose language is Chinese.
    static bool isChinese(const QLocale& locale);
    // "zh-CN" or "en-US".
    static QString acceptLanguage(const QLocale& locale);

    // The first of keys whose value is a string that is not blank, trimmed.
    static std::optional<QString> firstNonEmpty(const nlohmann::json& address,
                                                const QStringList& keys);
    // At most three distinct parts of the address in the language's order;
    // may be empty. Anything but an object gives an empty text.
    static QString formatAddress(const nlohmann::json& address, const QLocale& locale);
    // The place name in a reverse-geocoding answer body (untrusted: anything
    // unexpected gives nothing): the address parts, else the shortened display
    // name.
    static std::optional<QString> placeNameFromAnswer(const QByteArray& body,
                                                      const QLocale& locale);
    // The first three non-empty comma-separated pieces.
    static QString shortenDisplayName(const QString& displayName, const QLocale& locale);
    // "Coordinates 31.2304, 121.4737" or "坐标 31.2304, 121.4737".
    static QString formatCoordinates(const GeoPosition& position, const QLocale& locale);
    // The shortest decimal text that reads back to the same double, always
    // with a decimal point: 31.2304, 121.47, 30.0.
    static QString shortestDecimal(double value);
};

}  // namespace velmora
