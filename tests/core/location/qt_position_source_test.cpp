/*
 * Drives QtPositionSource, directly and through a LocationService, against a scripted Qt backend
 * and checks which result each kind of answer leads to. QtLookup wires the pieces together: the
 * position source gets its backend from a factory, and the service asks a local fake geocoder that
 * replies 404, so a found position comes out as plain coordinates. A test sets the public fields
 * of the scripted backend, calls run() and compares the LocationLookupResult. The script has to be
 * set after QtLookup is built, because its constructor is what brings the backend into being.
 */
#include "core/location/qt_position_source.h"
#include "core/location/location_service.h"

#include "fake_geocoder_server.h"
#include "location_result_printer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <limits>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// A Qt position backend that answers each request as the test scripted it.
class ScriptedGeoSource : public QGeoPositionInfoSource {
public:
    // With silence neither signal is sent, so the caller's own time limit has to end the request.
    enum class Answer { fix, error, silence };

    explicit ScriptedGeoSource(QObject* parent) : QGeoPositionInfoSource(parent) {}

    Answer answer = Answer::fix;
    QGeoCoordinate fix{31.230416, 121.473701};
    Error answerError = AccessError;
    QGeoPositionInfo lastKnown;
    PositioningMethods methods = AllPositioningMethods;
    // Counts the calls to requestUpdate, so a test can tell a lookup that reached the backend from
    // one refused beforehand.
    int requests = 0;

    QGeoPositionInfo lastKnownPosition(bool) const override { return lastKnown; }
    PositioningMethods supportedPositioningMethods() const override { return methods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    void startUpdates() override {}
    void stopUpdates() override {}
    // Answers from a zero-length timer, so the signal arrives from the event loop after this call
    // has returned, as with a real backend. The script is read when the timer fires, not when the
    // request is made. The time-out argument is ignored.
    void requestUpdate(int) override {
        ++requests;
        QTimer::singleShot(0, this, [this] {
            switch (answer) {
                case Answer::fix:
                    Q_EMIT positionUpdated(QGeoPositionInfo(fix, QDateTime::currentDateTimeUtc()));
                    break;
                case Answer::error:
                    // Stored before the signal goes out, so a slot that calls error() sees the
                    // same value it was passed. A later fix does not reset it.
                    m_error = answerError;
                    Q_EMIT errorOccurred(answerError);
                    break;
                case Answer::silence:
                    break;
            }
        });
    }

private:
    Error m_error = NoError;
};

// Members are destroyed in reverse order: the service goes first, then the position source, and
// the fake server last. The source pointer does not own the backend, which belongs to its QObject
// parent.
struct QtLookup {
    test::FakeGeocoderServer server;
    ScriptedGeoSource* source = nullptr;
    std::shared_ptr<QtPositionSource> positions;
    std::unique_ptr<LocationService> service;

    explicit QtLookup(bool withSource = true) {
        // A 404 yields no place name, so expected texts hold coordinates instead of an address.
        server.respond(404, "{}");
        // The factory captures this and fills in source when it runs, so the pointer stays null
        // until first use, and for good when withSource is false.
        positions = std::make_shared<QtPositionSource>([this, withSource](QObject* parent) {
            if (withSource) source = new ScriptedGeoSource(parent);
            return source;
        });
        LocationServiceLimits limits;
        // Bounds the silent cases to 300 ms each; the geocoder has a limit of its own.
        limits.positionTimeLimit = std::chrono::milliseconds(300);
        limits.geocoder.timeLimit = std::chrono::milliseconds(400);
        service = std::make_unique<LocationService>(positions, server.baseUrl(), limits);
        // The backend is made on first use.
        (void)test::await(positions->isServiceEnabled());
    }

    LocationLookupResult run() { return test::await(service->lookupCurrentLocation(english)); }
};

// The default fix with four decimals: 31.230416 becomes 31.2304 and 121.473701 becomes 121.4737.
const auto shanghaiCoordinates =
    LocationLookupResult::succeeded(u"Coordinates 31.2304, 121.4737"_s);

}  // namespace

TEST(QtPositionSource, NoPositionBackendMeansLocationServicesAreOff) {
    // The factory returns null here, so lookup.source must not be touched in this test.
    QtLookup lookup(false);
    EXPECT_EQ(lookup.run(), LocationLookupResult::failed(LocationLookupFailure::serviceDisabled));
    EXPECT_EQ(test::await(lookup.positions->lastKnownPosition()), std::nullopt);
    EXPECT_EQ(test::await(lookup.positions->currentPosition(std::chrono::seconds(15))).kind,
              PositionOutcome::Kind::failed);
}

TEST(QtPositionSource, ABackendWithoutPositioningMethodsMeansServicesAreOff) {
    // What GeoClue's backend reports when the daemon is missing or location is
    // turned off: answering at once instead of after the whole time limit.
    QtLookup lookup;
    // Set after the backend was made, so the supported methods have to be read again at lookup
    // time for this to count.
    lookup.source->methods = QGeoPositionInfoSource::NoPositioningMethods;
    EXPECT_EQ(lookup.run(), LocationLookupResult::failed(LocationLookupFailure::serviceDisabled));
    EXPECT_EQ(lookup.source->requests, 0);
}

TEST(QtPositionSource, AFixBecomesThePosition) {
    QtLookup lookup;
    EXPECT_EQ(lookup.run(), shanghaiCoordinates);
    EXPECT_EQ(lookup.source->requests, 1);
}

// Two refused lookups and one checkPermission leave the count at 2: the denial is remembered for
// checkPermission, which sends no request itself, yet does not stop the next lookup from asking.
// The third lookup then succeeds although the backend's error() still returns AccessError.
TEST(QtPositionSource, ARefusalIsAPermissionDenialAndTheNextLookupAsksAgain) {
    QtLookup lookup;
    lookup.source->answer = ScriptedGeoSource::Answer::error;
    lookup.source->answerError = QGeoPositionInfoSource::AccessError;
    const auto denied = LocationLookupResult::failed(LocationLookupFailure::permissionDenied);
    EXPECT_EQ(lookup.run(), denied);
    EXPECT_EQ(test::await(lookup.positions->checkPermission()), LocationPermission::denied);
    EXPECT_EQ(lookup.run(), denied);
    EXPECT_EQ(lookup.source->requests, 2);

    lookup.source->answer = ScriptedGeoSource::Answer::fix;
    EXPECT_EQ(lookup.run(), shanghaiCoordinates);
}

TEST(QtPositionSource, TimeOutsAndErrorsFallBackToAValidLastKnownPosition) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QGeoPositionInfo valid(QGeoCoordinate(-33.868819, 151.209295),
                                 QDateTime::currentDateTimeUtc());
    // QGeoCoordinate takes NaN as out of range and stays invalid, so this position has a timestamp
    // but no usable place.
    const QGeoPositionInfo notANumber(QGeoCoordinate(nan, nan), QDateTime::currentDateTimeUtc());
    const auto sydney = LocationLookupResult::succeeded(u"Coordinates -33.8688, 151.2093"_s);
    const auto unavailable =
        LocationLookupResult::failed(LocationLookupFailure::positionUnavailable);
    // Each row pairs an answer with a last known position. A valid one wins over the error, as
    // -33.868819 becoming -33.8688 shows; without one the failure is positionUnavailable, with an
    // added message when the connection was closed.
    struct Case {
        const char* name;
        ScriptedGeoSource::Answer answer;
        QGeoPositionInfoSource::Error error;
        QGeoPositionInfo lastKnown;
        LocationLookupResult expected;
    } const cases[] = {
        {"backend time-out, last known", ScriptedGeoSource::Answer::error,
         QGeoPositionInfoSource::UpdateTimeoutError, valid, sydney},
        {"backend time-out, none", ScriptedGeoSource::Answer::error,
         QGeoPositionInfoSource::UpdateTimeoutError, QGeoPositionInfo(), unavailable},
        {"silence, NaN last known", ScriptedGeoSource::Answer::silence,
         QGeoPositionInfoSource::NoError, notANumber, unavailable},
        {"silence, last known", ScriptedGeoSource::Answer::silence, QGeoPositionInfoSource::NoError,
         valid, sydney},
        {"closed, last known", ScriptedGeoSource::Answer::error,
         QGeoPositionInfoSource::ClosedError, valid, sydney},
        {"closed, none", ScriptedGeoSource::Answer::error, QGeoPositionInfoSource::ClosedError,
         QGeoPositionInfo(),
         LocationLookupResult::failed(LocationLookupFailure::positionUnavailable,
                                      u"the connection to the location service was closed"_s)},
    };
    for (const auto& c : cases) {
        // A fresh set-up for each row, so no error or position carries over from the row before.
        QtLookup lookup;
        lookup.source->answer = c.answer;
        lookup.source->answerError = c.error;
        lookup.source->lastKnown = c.lastKnown;
        EXPECT_EQ(lookup.run(), c.expected) << c.name;
    }
}

TEST(QtPositionSource, AFixWithoutCoordinatesIsNotAnAnswer) {
    QtLookup lookup;
    // A default-built coordinate is invalid. The backend still reports success, and lastKnown is
    // empty too, so there is nothing to fall back to.
    lookup.source->fix = QGeoCoordinate();
    EXPECT_EQ(lookup.run(),
              LocationLookupResult::failed(LocationLookupFailure::positionUnavailable));
}
