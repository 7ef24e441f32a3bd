/*
 * Wraps one lazily created QGeoPositionInfoSource in coroutines that tell whether location works,
 * whether it was refused, and where the machine is. A position lookup builds a PositionRequest,
 * which turns the source's signals and its own timer into one stored outcome, then asks the source
 * for an update and waits for the queued done signal. A refusal found there is kept in m_refused,
 * which checkPermission reports and requestPermission clears. Overlapping lookups listen to the
 * same source, so one fix can answer several of them.
 */
#include "core/location/qt_position_source.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// Filters twice: Qt's own validity checks first, then GeoPosition's finite and range test, so new
// fixes and last known positions pass the same gate.
std::optional<GeoPosition> positionOf(const QGeoPositionInfo& info) {
    if (!info.isValid() || !info.coordinate().isValid()) return std::nullopt;
    const GeoPosition position{info.coordinate().latitude(), info.coordinate().longitude()};
    if (!position.isValid()) return std::nullopt;
    return position;
}

// PositionRequest settles the no-error, timeout and access cases itself, so from there only
// closed, unknown and unlisted errors reach this text.
QString describe(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return u"access to the position was refused"_s;
        case QGeoPositionInfoSource::ClosedError:
            return u"the connection to the location service was closed"_s;
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return u"no position in time"_s;
        case QGeoPositionInfoSource::UnknownSourceError:
            return u"the location service reported an unknown error"_s;
        case QGeoPositionInfoSource::NoError:
            break;
    }
    return u"the location service failed"_s;
}

// One request for a position: the first fix, error, loss of the source or
// run-out time ends it.
class PositionRequest : public QObject {
    Q_OBJECT
public:
    // Connects everything before the caller starts the update, so an answer given during that call
    // is caught. The timer already runs from here.
    PositionRequest(QGeoPositionInfoSource* source, std::chrono::milliseconds timeLimit) {
        connect(source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo& info) {
                    // A fix without coordinates is not an answer; keep waiting.
                    if (const auto position = positionOf(info)) {
                        finish(PositionOutcome::fix(*position));
                    }
                });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) {
                    switch (error) {
                        case QGeoPositionInfoSource::NoError:
                            return;
                        case QGeoPositionInfoSource::UpdateTimeoutError:
                            finish(PositionOutcome::timeout());
                            return;
                        case QGeoPositionInfoSource::AccessError:
                            finish(PositionOutcome::refused());
                            return;
                        default:
                            finish(PositionOutcome::failure(describe(error)));
                    }
                });
        // A destroyed source sends no more fixes or errors; this ends the wait early instead of at
        // the time limit.
        connect(source, &QObject::destroyed, this,
                [this] { finish(PositionOutcome::failure(u"the location service went away"_s)); });
        // The source's own time limit may not be kept by every backend.
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { finish(PositionOutcome::timeout()); });
        m_timer.start(timeLimit);
    }

    bool isDone() const { return m_done; }
    const PositionOutcome& outcome() const { return m_outcome; }

Q_SIGNALS:
    void done();

private:
    // The first outcome wins. When a fix is followed by a timeout, the second call returns at
    // m_done, so the stored fix stays and done is emitted once.
    void finish(PositionOutcome outcome) {
        if (m_done) return;
        m_done = true;
        m_timer.stop();
        m_outcome = std::move(outcome);
        // Queued: the waiting lookup must not resume inside the source's signal.
        QMetaObject::invokeMethod(this, &PositionRequest::done, Qt::QueuedConnection);
    }

    QTimer m_timer;
    bool m_done = false;
    PositionOutcome m_outcome;
};

struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace

QtPositionSource::QtPositionSource()
    : QtPositionSource(
          [](QObject* parent) { return QGeoPositionInfoSource::createDefaultSource(parent); }) {}

QtPositionSource::QtPositionSource(SourceFactory factory) : m_factory(std::move(factory)) {}

QtPositionSource::~QtPositionSource() = default;

QGeoPositionInfoSource* QtPositionSource::source() {
    // m_created records the attempt, not its success: a factory that gives null is not asked
    // again, and a source destroyed later reads as null through the QPointer and is not replaced.
    if (!m_created) {
        m_created = true;
        m_source = m_factory ? m_factory(&m_owner) : nullptr;
        if (m_source) {
            // The nearest Qt has to a medium accuracy: no satellite fix needed.
            m_source->setPreferredPositioningMethods(
                QGeoPositionInfoSource::NonSatellitePositioningMethods);
        }
    }
    return m_source;
}

QCoro::Task<bool> QtPositionSource::isServiceEnabled() {
    QGeoPositionInfoSource* positions = source();
    co_return positions &&
        positions->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

// Asks nothing of the system: it reports whileInUse until a position request has been refused.
QCoro::Task<LocationPermission> QtPositionSource::checkPermission() {
    co_return m_refused ? LocationPermission::denied : LocationPermission::whileInUse;
}

QCoro::Task<LocationPermission> QtPositionSource::requestPermission() {
    // No dialog to show: the next position request asks the system again.
    m_refused = false;
    co_return LocationPermission::whileInUse;
}

QCoro::Task<PositionOutcome> QtPositionSource::currentPosition(
    std::chrono::milliseconds timeLimit) {
    QGeoPositionInfoSource* positions = source();
    if (!positions) co_return PositionOutcome::failure(u"no location service"_s);
    // Deleted later: the lookup resumes inside the request's own signal.
    const std::unique_ptr<PositionRequest, LaterDeleter> request(
        new PositionRequest(positions, timeLimit));
    positions->requestUpdate(int(timeLimit.count()));
    // requestUpdate may have reported an error within the call; then the outcome is already stored
    // and there is nothing to wait for.
    if (!request->isDone()) co_await qCoro(request.get(), &PositionRequest::done);
    // Remembered for checkPermission; timeouts and other failures leave the flag as it was.
    if (request->outcome().kind == PositionOutcome::Kind::permissionDenied) m_refused = true;
    co_return request->outcome();
}

QCoro::Task<std::optional<GeoPosition>> QtPositionSource::lastKnownPosition() {
    QGeoPositionInfoSource* positions = source();
    if (!positions) co_return std::nullopt;
    co_return positionOf(positions->lastKnownPosition());
}

}  // namespace velmora

#include "qt_position_source.moc"
