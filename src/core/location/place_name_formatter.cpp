/*
 * Turns a reverse-geocoding answer or a bare position into a short text for display.
 * placeNameFromAnswer is the entry point for answers: it checks the bytes, parses them, tries the
 * structured address and then the ready-made display name, and returns nothing if neither yields
 * text. The display language decides the order of the address parts and the separator, and both
 * routes stop at the same number of parts.
 */
#include "core/location/place_name_formatter.h"

#include <QStringDecoder>

#include <array>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

enum class AddressPart { city, district, road, region, country };

// The keys of a part are in order of preference, and the first one with text wins. "county" stands
// last under both city and district, so one value can answer for both parts; formatAddress drops
// the repeat.
QStringList keysOf(AddressPart part) {
    switch (part) {
        case AddressPart::city:
            return {u"city"_s, u"town"_s, u"village"_s, u"municipality"_s, u"county"_s};
        case AddressPart::district:
            return {u"city_district"_s, u"district"_s, u"suburb"_s, u"borough"_s, u"county"_s};
        case AddressPart::road:
            return {u"road"_s, u"neighbourhood"_s, u"quarter"_s, u"hamlet"_s};
        case AddressPart::region:
            return {u"state"_s, u"region"_s, u"province"_s};
        case AddressPart::country:
            return {u"country"_s};
    }
    return {};
}

// Chinese addresses run from the large area to the small one, English ones from the street
// outwards. The country comes last in both, so it appears only when fewer than three other parts
// were found.
constexpr std::array chineseOrder{AddressPart::region, AddressPart::city, AddressPart::district,
                                  AddressPart::road, AddressPart::country};
constexpr std::array englishOrder{AddressPart::road, AddressPart::district, AddressPart::city,
                                  AddressPart::region, AddressPart::country};
constexpr qsizetype maxParts = 3;

QString separator(const QLocale& locale) {
    return PlaceNameFormatter::isChinese(locale) ? u" "_s : u", "_s;
}

}  // namespace

bool PlaceNameFormatter::isChinese(const QLocale& locale) {
    // QLocale maps deprecated language codes to their current ones.
    return locale.language() == QLocale::Chinese;
}

QString PlaceNameFormatter::acceptLanguage(const QLocale& locale) {
    // The region is fixed, so a display locale such as zh-TW also asks for "zh-CN".
    return isChinese(locale) ? u"zh-CN"_s : u"en-US"_s;
}

std::optional<QString> PlaceNameFormatter::firstNonEmpty(const nlohmann::json& address,
                                                         const QStringList& keys) {
    if (!address.is_object()) return std::nullopt;
    for (const QString& key : keys) {
        const auto found = address.find(key.toStdString());
        // A value of another type is skipped, not treated as an error, so a later key can still
        // supply the part.
        if (found == address.end() || !found->is_string()) continue;
        const auto& raw = found->get_ref<const std::string&>();
        const QString value = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
        if (!value.isEmpty()) return value;
    }
    return std::nullopt;
}

QString PlaceNameFormatter::formatAddress(const nlohmann::json& address, const QLocale& locale) {
    if (!address.is_object()) return {};
    QStringList taken;
    // Both arrays need the same length, because the conditional operator has to give one common
    // type.
    const auto& order = isChinese(locale) ? chineseOrder : englishOrder;
    for (AddressPart part : order) {
        const auto text = firstNonEmpty(address, keysOf(part));
        // With English order and the values county "Kent", state "England" and country "United
        // Kingdom", the district takes "Kent", the city finds "Kent" again and is skipped, and the
        // result is "Kent, England, United Kingdom".
        if (!text || taken.contains(*text)) continue;
        taken.append(*text);
        if (taken.size() == maxParts) break;
    }
    return taken.join(separator(locale));
}

QString PlaceNameFormatter::shortenDisplayName(const QString& displayName, const QLocale& locale) {
    QStringList pieces;
    for (const QString& piece : displayName.split(u',')) {
        const QString trimmed = piece.trimmed();
        // Empty pieces do not count towards the limit: "12, Main Street, , Leeds, UK" gives "12",
        // "Main Street" and "Leeds".
        if (trimmed.isEmpty()) continue;
        pieces.append(trimmed);
        if (pieces.size() == maxParts) break;
    }
    return pieces.join(separator(locale));
}

QString PlaceNameFormatter::formatCoordinates(const GeoPosition& position, const QLocale& locale) {
    // QString::number ignores the process and default locales.
    const QString numbers = QString::number(position.latitude, 'f', 4) + u", "_s +
                            QString::number(position.longitude, 'f', 4);
    return (isChinese(locale) ? u"坐标 "_s : u"Coordinates "_s) + numbers;
}

QString PlaceNameFormatter::shortestDecimal(double value) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // Whole values print without a point, so 30 becomes "30" and then "30.0", while 121.47 is left
    // as it is.
    if (!text.contains(u'.')) text += u".0"_s;
    return text;
}

namespace {

bool isValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder call is lazy, and storing its result in a QString is what runs it. Without this
    // line hasError() would have nothing to report.
    const QString decoded = decoder(bytes);
    return !decoder.hasError();
}

}  // namespace

std::optional<QString> PlaceNameFormatter::placeNameFromAnswer(const QByteArray& body,
                                                               const QLocale& locale) {
    if (!isValidUtf8(body)) return std::nullopt;
    // The last argument turns parse exceptions off, so malformed JSON comes back as a discarded
    // value, which the next line rejects along with arrays and plain values.
    const auto answer = nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) return std::nullopt;

    const auto address = answer.find("address");
    if (address != answer.end() && address->is_object()) {
        const QString name = formatAddress(*address, locale);
        // An address object without usable parts is no reason to give up; the display name is
        // tried next.
        if (!name.isEmpty()) return name;
    }
    const auto displayName = answer.find("display_name");
    if (displayName != answer.end() && displayName->is_string()) {
        const auto& raw = displayName->get_ref<const std::string&>();
        const QString trimmed = QString::fromUtf8(raw.data(), qsizetype(raw.size())).trimmed();
        if (!trimmed.isEmpty()) {
            // A name made only of commas shortens to nothing: no place name.
            const QString name = shortenDisplayName(trimmed, locale);
            if (!name.isEmpty()) return name;
        }
    }
    return std::nullopt;
}

}  // namespace velmora
