/*
 * Drives complete lookups, from the permission check to the finished place name, with a scripted
 * position source and real HTTP requests to a local server. A lookup first needs permission, then
 * a position, and then asks the web service for an address; when that last step fails, the
 * coordinates become the place name. The tests cover these steps in that order. The later ones run
 * two lookups at once and destroy the service while a lookup is still suspended.
 */
#include "core/location/location_service.h"

#include "fake_geocoder_server.h"
#include "fake_position_source.h"
#include "location_result_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace velmora;
using namespace Qt::StringLiterals;
using Kind = PositionOutcome::Kind;

namespace {

const QLocale chinese(QLocale::Chinese, QLocale::China);
const QLocale english(QLocale::English, QLocale::UnitedStates);
const GeoPosition shanghai{31.230416, 121.473701};
// Used as the last known position. It lies far from the fake's default fix, so a result shows
// which of the two was taken.
const GeoPosition sydney{-33.868819, 151.209295};
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Short limits let the cases that wait for a time-out finish in a fraction of a second.
LocationServiceLimits shortLimits() {
    LocationServiceLimits limits;
    limits.positionTimeLimit = std::chrono::milliseconds(200);
    limits.geocoder.timeLimit = std::chrono::milliseconds(400);
    return limits;
}

// Members are destroyed in reverse order, so the service goes before the server it talks to. The
// position source is shared with the service, which lets a test keep changing it and reading its
// counters.
struct Lookup {
    test::FakeGeocoderServer server;
    std::shared_ptr<test::FakePositionSource> positions =
        std::make_shared<test::FakePositionSource>();
    std::unique_ptr<LocationService> service;

    explicit Lookup(LocationServiceLimits limits = shortLimits()) {
        // Unless a test sets another answer, the web service knows no address, so a successful
        // lookup ends in coordinates.
        server.respond(404, R"({"error": "Unable to geocode"})");
        service = std::make_unique<LocationService>(positions, server.baseUrl(), limits);
    }

    LocationLookupResult run(const QLocale& locale = english) {
        return test::await(service->lookupCurrentLocation(locale));
    }
};

}  // namespace

TEST(LocationService, PositionAndPermissionOutcomes) {
    using P = LocationPermission;
    // Four decimals remain after rounding: 31.230416 becomes 31.2304, and in the next value
    // 151.209295 becomes 151.2093.
    const auto coordinates = LocationLookupResult::succeeded(u"Coordinates 31.2304, 121.4737"_s);
    const auto sydneyCoordinates =
        LocationLookupResult::succeeded(u"Coordinates -33.8688, 151.2093"_s);
    // Each case starts from the fake's defaults, which are an enabled service, granted permission
    // and a valid fix, and changes only what it needs. The last number is how often the user may
    // be asked: once after a plain denial, not at all when permission is already granted or denied
    // for good.
    struct Case {
        const char* name;
        std::function<void(test::FakePositionSource&)> set;
        LocationLookupResult expected;
        int permissionRequests;
    } const cases[] = {
        {"position found", [](auto&) {}, coordinates, 0},
        {"services off", [](auto& s) { s.enabled = false; },
         LocationLookupResult::failed(LocationLookupFailure::serviceDisabled), 0},
        {"denied, refused again",
         [](auto& s) {
             s.permission = P::denied;
             s.permissionAfterRequest = P::denied;
         },
         LocationLookupResult::failed(LocationLookupFailure::permissionDenied), 1},
        {"denied, then denied for ever",
         [](auto& s) {
             s.permission = P::denied;
             s.permissionAfterRequest = P::deniedForever;
         },
         LocationLookupResult::failed(LocationLookupFailure::permissionDeniedForever), 1},
        {"denied for ever: not asked", [](auto& s) { s.permission = P::deniedForever; },
         LocationLookupResult::failed(LocationLookupFailure::permissionDeniedForever), 0},
        {"denied, then granted",
         [](auto& s) {
             s.permission = P::denied;
             s.permissionAfterRequest = P::always;
         },
         coordinates, 1},
        {"refused while locating", [](auto& s) { s.outcome = PositionOutcome::refused(); },
         LocationLookupResult::failed(LocationLookupFailure::permissionDenied), 0},
        {"time-out, last known position",
         [&](auto& s) {
             // A time-out is not final: the last known position takes the place of the missing
             // fix, and the lookup still succeeds.
             s.outcome = PositionOutcome::timeout();
             s.lastKnown = sydney;
         },
         sydneyCoordinates, 0},
        {"time-out, no last known position",
         [](auto& s) { s.outcome = PositionOutcome::timeout(); },
         LocationLookupResult::failed(LocationLookupFailure::positionUnavailable), 0},
        {"time-out, last known position is NaN",
         [](auto& s) {
             // The last known position is validated as well. An invalid one counts as none, so the
             // lookup fails instead of printing NaN.
             s.outcome = PositionOutcome::timeout();
             s.lastKnown = GeoPosition{notANumber, notANumber};
         },
         LocationLookupResult::failed(LocationLookupFailure::positionUnavailable), 0},
        {"failure, last known position",
         [&](auto& s) {
             // When the last known position helps out, the sensor's error text is dropped. The
             // next case has no such position, and there the text reaches the result.
             s.outcome = PositionOutcome::failure(u"sensor gone"_s);
             s.lastKnown = sydney;
         },
         sydneyCoordinates, 0},
        {"failure, no last known position",
         [](auto& s) { s.outcome = PositionOutcome::failure(u"sensor gone"_s); },
         LocationLookupResult::failed(LocationLookupFailure::positionUnavailable, u"sensor gone"_s),
         0},
        {"request throws", [](auto& s) { s.failPositionRequest = true; },
         LocationLookupResult::failed(LocationLookupFailure::positionUnavailable,
                                      u"position request broke"_s),
         0},
        {"a fix of NaN is no fix",
         [](auto& s) {
             // One invalid coordinate is enough to reject the fix. No last known position is set,
             // so the lookup fails with a message of its own.
             s.outcome = PositionOutcome::fix({notANumber, 121.47});
         },
         LocationLookupResult::failed(LocationLookupFailure::positionUnavailable,
                                      u"the location service gave no valid position"_s),
         0},
    };
    for (const auto& c : cases) {
        // A new fixture for each case starts the request counters at zero and undoes the previous
        // case's settings.
        Lookup lookup;
        c.set(*lookup.positions);
        const LocationLookupResult result = lookup.run();
        EXPECT_EQ(result, c.expected) << c.name;
        EXPECT_EQ(lookup.positions->permissionRequests, c.permissionRequests) << c.name;
    }
}

TEST(LocationService, AFailingPermissionCheckReachesTheCaller) {
    Lookup lookup;
    // A failing permission check is treated differently from a failing position request: its
    // exception passes through the lookup and is not turned into a failure result.
    lookup.positions->failPermissionCheck = true;
    EXPECT_THROW(lookup.run(), std::runtime_error);
}

TEST(LocationService, TheWebServicesAddressIsThePlaceName) {
    Lookup lookup;
    // State and city are equal here, so the name appears once, which leaves room for district and
    // road. Chinese runs from the large area to the small one with spaces, English the other way
    // round with commas.
    lookup.server.respond(200, R"({"address": {"state": "上海市", "city": "上海市",
        "city_district": "黄浦区", "road": "南京东路", "country": "中国"}})");
    EXPECT_EQ(lookup.run(chinese), LocationLookupResult::succeeded(u"上海市 黄浦区 南京东路"_s));
    EXPECT_EQ(lookup.run(english), LocationLookupResult::succeeded(u"南京东路, 黄浦区, 上海市"_s));
}

TEST(LocationService, AnyWebServiceFailureFallsBackToTheCoordinates) {
    // The cases fail in different ways: an error status, a body that is not JSON, silence until
    // the 400 ms limit, and a body of 8 MiB. The last is sent without a length, so its size shows
    // only while it arrives. Read to the end it would give a usable name, so getting coordinates
    // proves that it was cut off.
    struct Case {
        const char* name;
        std::function<void(test::FakeGeocoderServer&)> set;
    } const cases[] = {
        {"404", [](auto& s) { s.respond(404, "{}"); }},
        {"garbage", [](auto& s) { s.respond(200, "\x89PNG\r\n\x1a\n garbage"); }},
        {"never answers", [](auto& s) { s.neverAnswer(); }},
        {"oversized", [](auto& s) { s.flood(8 * 1024 * 1024, false); }},
    };
    for (const auto& c : cases) {
        Lookup lookup;
        c.set(lookup.server);
        EXPECT_EQ(lookup.run(english),
                  LocationLookupResult::succeeded(u"Coordinates 31.2304, 121.4737"_s))
            << c.name;
        // The second lookup runs on the same service, which shows that it stays usable after a
        // failure.
        EXPECT_EQ(lookup.run(chinese), LocationLookupResult::succeeded(u"坐标 31.2304, 121.4737"_s))
            << c.name;
    }
}

TEST(LocationService, LookupsOverlapAndEachKeepsItsLanguage) {
    Lookup lookup;
    lookup.server.respond(200, R"({"display_name": "Bund, Huangpu, Shanghai, China"})");
    // A task starts running when it is created, so both lookups are under way before either is
    // awaited.
    auto first = lookup.service->lookupCurrentLocation(chinese);
    auto second = lookup.service->lookupCurrentLocation(english);
    // Awaiting the second one first shows that neither depends on the other. Both read the same
    // four-part answer, keep three parts and join them in the style of their own language.
    EXPECT_EQ(test::await(std::move(second)),
              LocationLookupResult::succeeded(u"Bund, Huangpu, Shanghai"_s));
    EXPECT_EQ(test::await(std::move(first)),
              LocationLookupResult::succeeded(u"Bund Huangpu Shanghai"_s));
    // Two requests arrived for the same position, so the overlapping lookups did not share one
    // answer.
    EXPECT_EQ(lookup.server.requests().size(), 2);
}

TEST(LocationService, ALookupWaitingOnTheWebServiceOutlivesTheService) {
    LocationServiceLimits limits;
    // With a limit of a whole minute, a prompt end can come only from the closed client and not
    // from the time-out.
    limits.geocoder.timeLimit = std::chrono::seconds(60);
    Lookup lookup(limits);
    lookup.server.neverAnswer();
    auto pending = lookup.service->lookupCurrentLocation(english);
    // Waiting for the request to arrive makes sure that the lookup is suspended on the web service
    // when the service is released.
    ASSERT_TRUE(test::waitUntil([&] { return lookup.server.requests().size() == 1; }));
    // Releasing the service closes its HTTP client: the lookup ends at once.
    lookup.service.reset();
    EXPECT_EQ(test::await(std::move(pending), 5000),
              LocationLookupResult::succeeded(u"Coordinates 31.2304, 121.4737"_s));
}

TEST(LocationService, ALookupWaitingForThePositionOutlivesTheService) {
    Lookup lookup;
    lookup.positions->holdPosition = true;
    auto pending = lookup.service->lookupCurrentLocation(english);
    // No event loop has to run first: the fake answers the earlier steps at once, so the lookup
    // reaches the held position request within the call itself.
    ASSERT_TRUE(lookup.positions->isHolding());
    // The order matters. The service has to be gone before the position arrives, so that the
    // lookup resumes without it.
    lookup.service.reset();
    lookup.positions->release();
    // The HTTP client is closed by then: the coordinates are the place name.
    EXPECT_EQ(test::await(std::move(pending)),
              LocationLookupResult::succeeded(u"Coordinates 31.2304, 121.4737"_s));
    // A lookup that resumes after the release must not send a request any more.
    EXPECT_TRUE(lookup.server.requests().isEmpty());
}
