/*
 * Checks the pure text rules behind place names: picking parts from an address, shortening a long
 * display name, printing coordinates and choosing the request language. Most inputs are formatted
 * twice, once for Chinese and once for English, because order, separator and chosen parts differ.
 * The number tests run under a German locale, where a locale-dependent conversion would write a
 * decimal comma. The last test covers the range check for positions.
 */
#include "core/location/place_name_formatter.h"

#include "comma_decimal_locale.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cmath>
#include <limits>

using namespace velmora;
using nlohmann::json;
using namespace Qt::StringLiterals;

namespace {

const QLocale chinese(QLocale::Chinese, QLocale::China);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// GoogleTest prints a std::string readably when a check fails. Null and empty strings come out
// alike, so the tables can use QString() for "no name".
std::string show(const QString& text) {
    return text.toStdString();
}

// The process's default and C locales German for one test, so a number that
// followed either would be written with a decimal comma.
class GermanLocale : public test::CommaDecimalLocale {};

}  // namespace

struct AddressCase {
    const char* name;
    json address;
    QString chineseName;
    QString englishName;
};

TEST(PlaceNameFormatter, FormatsAddressesInTheOrderOfEachLanguage) {
    // At most three parts are kept, and the two languages start from opposite ends. For
    // Springfield, Chinese takes state, city and suburb and has no room for the road, while
    // English takes road, suburb and city and drops the state. In the Shanghai case state and city
    // are equal and count once, so the road still fits in Chinese. The country appears only when
    // there are few other parts, as with Kerry.
    const AddressCase cases[] = {
        {"shanghai",
         {{"state", "上海市"},
          {"city", "上海市"},
          {"city_district", "黄浦区"},
          {"road", "南京东路"},
          {"country", "中国"}},
         u"上海市 黄浦区 南京东路"_s,
         u"南京东路, 黄浦区, 上海市"_s},
        {"springfield",
         {{"road", "Main Street"},
          {"suburb", "Midtown"},
          {"city", "Springfield"},
          {"state", "Illinois"},
          {"country", "United States"}},
         u"Illinois Springfield Midtown"_s,
         u"Main Street, Midtown, Springfield"_s},
        {"county only, taken once",
         {{"county", "Kerry"}, {"country", "Ireland"}},
         u"Kerry Ireland"_s,
         u"Kerry, Ireland"_s},
        {"county alone", {{"county", "Kerry"}}, u"Kerry"_s, u"Kerry"_s},
        {"values trimmed, blank ones skipped",
         {{"city", "   "}, {"town", "  Hove "}, {"road", "\t"}, {"hamlet", " Mill Lane "}},
         u"Hove Mill Lane"_s,
         u"Mill Lane, Hove"_s},
        {"non-string values skipped",
         {{"city", 42},
          {"town", json::array({"x"})},
          {"village", "Lyme"},
          {"road", nullptr},
          {"country", json::object({{"name", "UK"}})}},
         u"Lyme"_s,
         u"Lyme"_s},
        {"later keys of a part are fallbacks",
         {{"municipality", "Oslo"},
          {"borough", "Frogner"},
          {"quarter", "Majorstuen"},
          {"province", "Oslo fylke"}},
         u"Oslo fylke Oslo Frogner"_s,
         u"Majorstuen, Frogner, Oslo"_s},
        {"all blank", {{"city", " "}, {"road", ""}, {"country", "  "}}, QString(), QString()},
        {"empty object", json::object(), QString(), QString()},
        {"not an object", json::array({"city", "Paris"}), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(PlaceNameFormatter::formatAddress(c.address, chinese)), show(c.chineseName))
            << c.name;
        EXPECT_EQ(show(PlaceNameFormatter::formatAddress(c.address, english)), show(c.englishName))
            << c.name;
    }
}

TEST(PlaceNameFormatter, FirstNonEmptyTakesTheFirstUsableKeyInOrder) {
    // Key "a" holds a number and "b" only spaces, so both are passed over and "c" wins, trimmed to
    // "third".
    const json address = {{"a", 1}, {"b", "  "}, {"c", " third "}, {"d", "fourth"}};
    EXPECT_EQ(PlaceNameFormatter::firstNonEmpty(address, {u"a"_s, u"b"_s, u"c"_s, u"d"_s}),
              std::optional<QString>(u"third"_s));
    // The order of the requested keys decides, not their order in the object.
    EXPECT_EQ(PlaceNameFormatter::firstNonEmpty(address, {u"d"_s, u"c"_s}),
              std::optional<QString>(u"fourth"_s));
    // Two unusable values and an absent key give no result, and neither does a JSON value that is
    // not an object, as the next line checks.
    EXPECT_EQ(PlaceNameFormatter::firstNonEmpty(address, {u"a"_s, u"b"_s, u"z"_s}), std::nullopt);
    EXPECT_EQ(PlaceNameFormatter::firstNonEmpty(json("city"), {u"city"_s}), std::nullopt);
}

TEST(PlaceNameFormatter, ShortensDisplayNamesToThreePieces) {
    // In "A , B,, C, D" the pieces are trimmed and the empty one between the commas does not
    // count, so C is the third piece and D is cut. Repeated pieces are kept here, unlike equal
    // state and city names in an address. A text of nothing but commas and spaces gives an empty
    // name.
    struct Case {
        QString displayName;
        QString chineseName;
        QString englishName;
    } const cases[] = {
        {u"A , B,, C, D"_s, u"A B C"_s, u"A, B, C"_s},
        {u"Same, Same, Same, Other"_s, u"Same Same Same"_s, u"Same, Same, Same"_s},
        {u"Only"_s, u"Only"_s, u"Only"_s},
        {u" , ,"_s, QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(PlaceNameFormatter::shortenDisplayName(c.displayName, chinese)),
                  show(c.chineseName));
        EXPECT_EQ(show(PlaceNameFormatter::shortenDisplayName(c.displayName, english)),
                  show(c.englishName));
    }
}

TEST(PlaceNameFormatter, CoordinatesHaveFourDecimalsUnderEveryProcessLocale) {
    // Set up before the first conversion, so that all the numbers below are formatted under the
    // German locale.
    GermanLocale german;
    // Trailing zeros stay, so 30.0 is printed as 30.0000. Rounding can carry into the whole part:
    // 179.99996 becomes 180.0000.
    struct Case {
        GeoPosition position;
        QString chineseName;
        QString englishName;
    } const cases[] = {
        {{31.230416, 121.473701}, u"坐标 31.2304, 121.4737"_s, u"Coordinates 31.2304, 121.4737"_s},
        {{30.0, -0.5}, u"坐标 30.0000, -0.5000"_s, u"Coordinates 30.0000, -0.5000"_s},
        {{-33.868819, 151.209295},
         u"坐标 -33.8688, 151.2093"_s,
         u"Coordinates -33.8688, 151.2093"_s},
        {{1.23456, 179.99996}, u"坐标 1.2346, 180.0000"_s, u"Coordinates 1.2346, 180.0000"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(show(PlaceNameFormatter::formatCoordinates(c.position, chinese)),
                  show(c.chineseName));
        EXPECT_EQ(show(PlaceNameFormatter::formatCoordinates(c.position, english)),
                  show(c.englishName));
    }
}

TEST(PlaceNameFormatter, QueryNumbersAreTheShortestTextThatReadsBack) {
    GermanLocale german;
    // Whole numbers keep one decimal, as in "30.0", and small ones are written out without an
    // exponent, as in "0.0000001". The sum 0.1 + 0.2 is not the double nearest to 0.3, so it needs
    // all 17 digits to read back as the same value.
    struct Case {
        double value;
        const char* text;
    } const cases[] = {
        {31.2304, "31.2304"}, {121.47, "121.47"},
        {30.0, "30.0"},       {-0.5, "-0.5"},
        {1e-7, "0.0000001"},  {31.230416, "31.230416"},
        {180.0, "180.0"},     {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        const QString text = PlaceNameFormatter::shortestDecimal(c.value);
        EXPECT_EQ(show(text), c.text);
        EXPECT_EQ(text.toDouble(), c.value) << c.text;
    }
}

TEST(PlaceNameFormatter, ChineseRulesFollowTheLanguageOfTheDisplayLocale) {
    // Only the language counts, so traditional Chinese locales follow the Chinese rules too and
    // also request "zh-CN". Every other locale in the table requests "en-US", even French and
    // Japanese.
    struct Case {
        QLocale locale;
        bool chinese;
    } const cases[] = {
        {QLocale(u"zh_CN"_s), true},
        {QLocale(u"zh_TW"_s), true},
        {QLocale(u"zh-Hant-HK"_s), true},
        {QLocale(u"en_US"_s), false},
        {QLocale(u"fr_FR"_s), false},
        {QLocale(u"ja_JP"_s), false},
        {QLocale::c(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlaceNameFormatter::isChinese(c.locale), c.chinese) << show(c.locale.name());
        EXPECT_EQ(show(PlaceNameFormatter::acceptLanguage(c.locale)),
                  c.chinese ? "zh-CN" : "en-US");
    }
}

TEST(GeoPosition, NonFiniteOrOutOfRangeIsNoPosition) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    EXPECT_TRUE((GeoPosition{31.2, 121.4}.isValid()));
    // The limits themselves are valid: -90 for the latitude and 180 for the longitude.
    EXPECT_TRUE((GeoPosition{-90, 180}.isValid()));
    // NaN compares false with every number, so a check that only rejects values below or above the
    // limits would let it through.
    EXPECT_FALSE((GeoPosition{nan, 121.4}.isValid()));
    EXPECT_FALSE((GeoPosition{31.2, nan}.isValid()));
    EXPECT_FALSE((GeoPosition{inf, 0}.isValid()));
    EXPECT_FALSE((GeoPosition{90.5, 0}.isValid()));
    EXPECT_FALSE((GeoPosition{0, -180.5}.isValid()));
}
