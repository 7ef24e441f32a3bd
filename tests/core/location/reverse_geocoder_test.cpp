/*
 * Runs ReverseGeocoder against a local fake HTTP server and checks the request it sends and the
 * place name it makes of each reply. Most tests script the server, call lookUp for one fixed
 * position, and compare the optional string: a name for a usable answer, nullopt for any failure,
 * so callers have no exception to handle. The rest cover the base address, the time and size
 * limits, and closing with a lookup under way. The server must be scripted before the lookup
 * starts.
 */
#include "core/location/reverse_geocoder.h"

#include "fake_geocoder_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QUrlQuery>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

const GeoPosition shanghai{31.230416, 121.473701};
const QLocale chinese(QLocale::Chinese, QLocale::China);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// Keeps tests that wait for the time limit down to 400 ms each.
ReverseGeocoderLimits shortLimits() {
    ReverseGeocoderLimits limits;
    limits.timeLimit = std::chrono::milliseconds(400);
    return limits;
}

// Waits for one lookup of the shared position; the locale decides both the accept-language value
// and how the parts of the name are joined.
std::optional<QString> lookUp(ReverseGeocoder& geocoder, const QLocale& locale = english) {
    return test::await(geocoder.placeName(shanghai, locale));
}

}  // namespace

TEST(ReverseGeocoder, SendsTheFixedRequestToTheConfiguredHost) {
    test::FakeGeocoderServer server;
    server.respond(200, R"({"display_name": "Huangpu, Shanghai, China"})");
    ReverseGeocoder geocoder(server.baseUrl());

    EXPECT_EQ(lookUp(geocoder), std::optional<QString>(u"Huangpu, Shanghai, China"_s));
    // The same answer is joined with spaces for Chinese and with commas for English.
    EXPECT_EQ(lookUp(geocoder, chinese), std::optional<QString>(u"Huangpu Shanghai China"_s));

    // An ASSERT, because the lines below index both requests and would read past the end of a
    // shorter list.
    ASSERT_EQ(server.requests().size(), 2);
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes
    // before the comparison.
    const QList<QByteArray> lines = server.requests()[0].split('\n');
    EXPECT_EQ(lines[0].trimmed().toStdString(),
              "GET /reverse?format=jsonv2&lat=31.230416&lon=121.473701&zoom=18&addressdetails=1"
              "&accept-language=en-US HTTP/1.1");
    EXPECT_TRUE(server.requests()[0].contains("\r\nUser-Agent: velmora/0.1 (location lookup)\r\n"))
        << server.requests()[0].toStdString();
    EXPECT_TRUE(server.requests()[1].contains("&accept-language=zh-CN HTTP/1.1"));
}

// A slash at the end of the base path must not be doubled: "/geo/" gives "/geo/reverse". The
// whole-number latitude 30.0 keeps its decimal in the query.
TEST(ReverseGeocoder, RequestAddressKeepsThePathOfTheBaseAddress) {
    struct Case {
        const char* base;
        const char* url;
    } const cases[] = {
        {"https://nominatim.openstreetmap.org",
         "https://nominatim.openstreetmap.org/reverse?format=jsonv2&lat=30.0&lon=121.47&zoom=18"
         "&addressdetails=1&accept-language=en-US"},
        {"http://127.0.0.1:8080/geo/",
         "http://127.0.0.1:8080/geo/reverse?format=jsonv2&lat=30.0&lon=121.47&zoom=18"
         "&addressdetails=1&accept-language=en-US"},
    };
    for (const auto& c : cases) {
        const QUrl url = ReverseGeocoder::requestUrl(QUrl(QString::fromUtf8(c.base)),
                                                     GeoPosition{30.0, 121.47}, english);
        EXPECT_EQ(url.toString().toStdString(), c.url);
    }
}

TEST(ReverseGeocoder, BaseAddressComesFromTheEnvironmentOrIsThePublicService) {
    // Saved because the loop overwrites a variable of the whole process, which later tests would
    // otherwise inherit.
    const QByteArray saved = qgetenv("VELMORA_GEOCODER_URL");
    struct Case {
        const char* value;  // nullptr: unset
        const char* base;
    } const cases[] = {
        {nullptr, "https://nominatim.openstreetmap.org"},
        {"", "https://nominatim.openstreetmap.org"},
        {"http://127.0.0.1:9000/geo", "http://127.0.0.1:9000/geo"},
        {"ftp://example.org", "https://nominatim.openstreetmap.org"},
        {"not a url", "https://nominatim.openstreetmap.org"},
    };
    // Unset, empty, a scheme other than HTTP and text that is no address fall back to the public
    // service; a usable address is taken as it stands, path included.
    for (const auto& c : cases) {
        if (c.value) {
            qputenv("VELMORA_GEOCODER_URL", c.value);
        } else {
            qunsetenv("VELMORA_GEOCODER_URL");
        }
        // EXPECT rather than ASSERT, so a mismatch does not leave the test before the variable is
        // put back below.
        EXPECT_EQ(ReverseGeocoder::baseUrlFromEnvironment().toString().toStdString(), c.base)
            << (c.value ? c.value : "(unset)");
    }
    // A null array means the variable was unset; an empty but non-null one is restored as an empty
    // value.
    if (saved.isNull()) {
        qunsetenv("VELMORA_GEOCODER_URL");
    } else {
        qputenv("VELMORA_GEOCODER_URL", saved);
    }
}

TEST(ReverseGeocoder, UsableAnswersGiveAPlaceName) {
    // The address wins over display_name. In the first row state and city are both 上海市, which
    // appears once, and the country is left out; Chinese runs from large to small, English the
    // other way. In the second row each address part is blank, so display_name is split at commas,
    // trimmed, stripped of empty parts and cut to three: "A , B,, C, D" gives A, B, C.
    struct Case {
        const char* name;
        QByteArray body;
        QString chineseName;
        QString englishName;
    } const cases[] = {
        {"address",
         R"({"address": {"state": "上海市", "city": "上海市", "city_district": "黄浦区",
             "road": "南京东路", "country": "中国"}, "display_name": "ignored"})",
         u"上海市 黄浦区 南京东路"_s, u"南京东路, 黄浦区, 上海市"_s},
        {"blank address, display name",
         R"({"address": {"city": " ", "road": ""}, "display_name": "  A , B,, C, D  "})",
         u"A B C"_s, u"A, B, C"_s},
        {"address not an object", R"({"address": "Main Street", "display_name": "X, Y"})", u"X Y"_s,
         u"X, Y"_s},
    };
    test::FakeGeocoderServer server;
    ReverseGeocoder geocoder(server.baseUrl());
    for (const auto& c : cases) {
        server.respond(200, c.body);
        EXPECT_EQ(lookUp(geocoder, chinese), std::optional<QString>(c.chineseName)) << c.name;
        EXPECT_EQ(lookUp(geocoder, english), std::optional<QString>(c.englishName)) << c.name;
    }
}

TEST(ReverseGeocoder, GarbageAnswersGiveNothing) {
    // 100,000 brackets deep and well formed, so a parser that recursed once per level could
    // exhaust the stack instead of returning nothing.
    QByteArray deep(100'000, '[');
    deep += QByteArray(100'000, ']');
    // The 404 and 500 rows carry a body that would give "A, B" under status 200, so the status
    // alone must turn them down. The rows with status 200 fail on their content: broken JSON, a
    // wrong top-level type, unusable fields or bad UTF-8.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
    } const cases[] = {
        {"not JSON", 200, "<html>busy</html>"},
        {"cut short", 200, R"({"address": {"road": "Main)"},
        {"empty body", 200, ""},
        {"array", 200, R"([{"display_name": "A, B"}])"},
        {"string", 200, R"("A, B")"},
        {"null", 200, "null"},
        {"wrong types", 200, R"({"address": ["Main Street"], "display_name": 42})"},
        {"non-string values", 200,
         R"({"address": {"road": 5, "city": {"name": "x"}}, "display_name": null})"},
        {"no fields", 200, "{}"},
        {"only commas", 200, R"({"display_name": " , ,, "})"},
        {"invalid UTF-8", 200, "{\"display_name\": \"Caf\xe9, Paris\"}"},
        {"deeply nested", 200, deep},
        {"not found", 404, R"({"display_name": "A, B"})"},
        {"server error", 500, R"({"display_name": "A, B"})"},
        {"no content", 204, ""},
    };
    test::FakeGeocoderServer server;
    ReverseGeocoder geocoder(server.baseUrl());
    for (const auto& c : cases) {
        server.respond(c.status, c.body);
        EXPECT_EQ(lookUp(geocoder), std::nullopt) << c.name;
    }
}

TEST(ReverseGeocoder, RedirectsAreNotFollowed) {
    test::FakeGeocoderServer elsewhere;
    elsewhere.respond(200, R"({"display_name": "Elsewhere"})");
    test::FakeGeocoderServer server;
    // A complete request address on the second server, so a client that followed the redirect
    // would get the name "Elsewhere" rather than fail for another reason.
    const QUrl target = ReverseGeocoder::requestUrl(elsewhere.baseUrl(), shanghai, english);
    for (int status : {301, 302, 307, 308}) {
        server.respond(status, R"({"display_name": "Moved"})",
                       "Location: " + target.toEncoded() + "\r\n");
        ReverseGeocoder geocoder(server.baseUrl());
        EXPECT_EQ(lookUp(geocoder), std::nullopt) << status;
    }
    // The nullopt results do not prove that nobody called the target; the empty request list does.
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(ReverseGeocoder, AServerThatNeverAnswersGivesNothingAtTheTimeLimit) {
    test::FakeGeocoderServer server;
    server.neverAnswer();
    ReverseGeocoder geocoder(server.baseUrl(), shortLimits());
    EXPECT_EQ(lookUp(geocoder), std::nullopt);
    // One request means that the time-out is not followed by a retry.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(ReverseGeocoder, TheTimeLimitCoversTheWholeExchangeNotOnlySilence) {
    test::FakeGeocoderServer server;
    server.trickle();
    // A limit that began anew with each arriving byte would not end an exchange that keeps
    // bringing some, so the 400 ms must count from the start of the lookup.
    ReverseGeocoder geocoder(server.baseUrl(), shortLimits());
    EXPECT_EQ(lookUp(geocoder), std::nullopt);
}

TEST(ReverseGeocoder, OversizedBodiesAreAbortedAndGiveNothing) {
    // Run with and without an announced length: the size cap has to hold on the bytes received,
    // too, not just on what the server declares.
    for (bool announceLength : {true, false}) {
        test::FakeGeocoderServer server;
        server.flood(64 * 1024 * 1024, announceLength);
        ReverseGeocoderLimits limits;
        // Long enough that the size cap rather than the clock should end the lookup.
        limits.timeLimit = std::chrono::seconds(60);
        ReverseGeocoder geocoder(server.baseUrl(), limits);
        EXPECT_EQ(lookUp(geocoder), std::nullopt) << announceLength;
    }
}

TEST(ReverseGeocoder, ABodyJustWithinTheCapIsRead) {
    ReverseGeocoderLimits limits;
    limits.maxBodyBytes = 1000;
    QByteArray body = R"({"display_name": "A, B", "pad": ")";
    // The opening text is 33 bytes and the closing quote and brace are 2, so 965 filler bytes
    // bring the body to exactly 1000.
    body += QByteArray(1000 - body.size() - 2, 'x') + "\"}";
    ASSERT_EQ(body.size(), 1000);

    test::FakeGeocoderServer server;
    ReverseGeocoder geocoder(server.baseUrl(), limits);
    server.respond(200, body);
    EXPECT_EQ(lookUp(geocoder), std::optional<QString>(u"A, B"_s));
    // A space after the opening brace leaves the JSON valid but makes it 1001 bytes, one over the
    // cap. The cap is therefore inclusive.
    server.respond(200, body.insert(1, ' '));
    EXPECT_EQ(lookUp(geocoder), std::nullopt);
}

TEST(ReverseGeocoder, ClosingEndsLookupsInFlightAndRefusesNewOnes) {
    test::FakeGeocoderServer server;
    server.neverAnswer();
    ReverseGeocoderLimits limits;
    limits.timeLimit = std::chrono::seconds(60);
    auto geocoder = std::make_unique<ReverseGeocoder>(server.baseUrl(), limits);
    auto pending = geocoder->placeName(shanghai, english);
    // Waits until the request has reached the server, so that the geocoder is destroyed with a
    // lookup truly under way and not before it began.
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1; }));
    // The pending task outlives the geocoder and must still finish, with nullopt. The limit of 60
    // seconds keeps a time-out from being what ends it.
    geocoder.reset();
    EXPECT_EQ(test::await(std::move(pending)), std::nullopt);

    ReverseGeocoder closed(server.baseUrl());
    closed.close();
    EXPECT_EQ(lookUp(closed), std::nullopt);
    // Still the one request from the first geocoder: the closed one gave up without contacting the
    // server.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(ReverseGeocoder, NoServiceListeningGivesNothing) {
    QUrl base;
    {
        // Takes a real local address and destroys its server at the end of this block, so the
        // lookup goes to an address that was just given up.
        test::FakeGeocoderServer gone;
        base = gone.baseUrl();
    }
    ReverseGeocoder geocoder(base, shortLimits());
    EXPECT_EQ(lookUp(geocoder), std::nullopt);
}
