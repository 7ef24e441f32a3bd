/*
 * Turns a position into a place name through one HTTP GET, sharing a network manager between
 * lookups. placeName copies the shared pointer and the limits into its coroutine frame, sends the
 * URL built by requestUrl, collects the body under a size cap and a deadline, and hands a
 * successful answer to PlaceNameFormatter. close queues an abort of the running replies and drops
 * this object's reference, while each suspended lookup keeps the manager alive until it ends. A
 * null m_network marks the geocoder as closed.
 */
#include "core/location/reverse_geocoder.h"

#include "core/location/place_name_formatter.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

#include <qcoro/qcoronetworkreply.h>

#include <exception>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// Replies are deleted on a later turn of the event loop: the last step of a
// lookup may run inside one of the reply's own signals.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const {
        // The handlers capture locals of the lookup by reference, so they must be cut off as its
        // frame goes away; the reply itself lives on until the event loop deletes it.
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->deleteLater();
    }
};

std::shared_ptr<QNetworkAccessManager> makeNetwork() {
    // The last owner may be a lookup resumed from a reply's signal, so the manager too is deleted
    // from the event loop instead of on the spot.
    return {new QNetworkAccessManager(),
            [](QNetworkAccessManager* network) { network->deleteLater(); }};
}

void abortLater(QNetworkReply* reply) {
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

}  // namespace

ReverseGeocoder::ReverseGeocoder(QUrl baseUrl, ReverseGeocoderLimits limits)
    : m_baseUrl(std::move(baseUrl)), m_limits(limits), m_network(makeNetwork()) {}

ReverseGeocoder::~ReverseGeocoder() {
    close();
}

QUrl ReverseGeocoder::defaultBaseUrl() {
    return QUrl(u"https://nominatim.openstreetmap.org"_s);
}

QUrl ReverseGeocoder::baseUrlFromEnvironment() {
    const QString configured = qEnvironmentVariable("VELMORA_GEOCODER_URL").trimmed();
    if (configured.isEmpty()) return defaultBaseUrl();
    const QUrl url(configured, QUrl::StrictMode);
    const bool usable = url.isValid() && !url.host().isEmpty() &&
                        (url.scheme() == u"https"_s || url.scheme() == u"http"_s);
    return usable ? url : defaultBaseUrl();
}

QUrl ReverseGeocoder::requestUrl(const QUrl& baseUrl, const GeoPosition& position,
                                 const QLocale& locale) {
    QUrl url = baseUrl;
    QString path = url.path();
    while (path.endsWith(u'/')) path.chop(1);
    // With a base path of /geo// the loop leaves /geo and the result is /geo/reverse; an empty
    // path gives /reverse.
    url.setPath(path + u"/reverse"_s);
    url.setFragment(QString());
    QUrlQuery query;
    query.addQueryItem(u"format"_s, u"jsonv2"_s);
    query.addQueryItem(u"lat"_s, PlaceNameFormatter::shortestDecimal(position.latitude));
    query.addQueryItem(u"lon"_s, PlaceNameFormatter::shortestDecimal(position.longitude));
    query.addQueryItem(u"zoom"_s, u"18"_s);
    query.addQueryItem(u"addressdetails"_s, u"1"_s);
    query.addQueryItem(u"accept-language"_s, PlaceNameFormatter::acceptLanguage(locale));
    url.setQuery(query);
    return url;
}

QString ReverseGeocoder::userAgent() {
    return u"velmora/0.1 (location lookup)"_s;
}

void ReverseGeocoder::close() {
    // A second call, such as the destructor's after an explicit close, has nothing left to do.
    if (!m_network) return;
    QNetworkAccessManager* network = m_network.get();
    // Queued: an aborted reply resumes its lookup at once, and that must not
    // happen inside the owner's destructor.
    QMetaObject::invokeMethod(
        network,
        [network] {
            for (QNetworkReply* reply : network->findChildren<QNetworkReply*>()) reply->abort();
        },
        Qt::QueuedConnection);
    m_network.reset();
}

QCoro::Task<std::optional<QString>> ReverseGeocoder::placeName(GeoPosition position,
                                                               QLocale locale) {
    // Copies: the lookup may outlive this object.
    const std::shared_ptr<QNetworkAccessManager> network = m_network;
    const ReverseGeocoderLimits limits = m_limits;
    if (!network || !position.isValid()) co_return std::nullopt;

    QNetworkRequest request(requestUrl(m_baseUrl, position, locale));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(network->get(request));
    QNetworkReply* raw = reply.get();

    QByteArray body;
    bool oversized = false;
    // The flag stops both handlers from collecting more and makes the lookup give nothing; the
    // body gathered so far is dropped before the queued abort runs.
    auto refuse = [&] {
        oversized = true;
        body.clear();
        abortLater(raw);
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [&] {
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        // An early exit on the announced length. The header may be missing or wrong, so the
        // readyRead handler counts the real bytes too.
        if (!oversized && length.isValid() && length.toLongLong() > limits.maxBodyBytes) refuse();
    });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
        if (oversized) {
            raw->skip(raw->bytesAvailable());
            return;
        }
        body += raw->readAll();
        // With the default cap of 262144 bytes, a body of exactly that size passes and one of
        // 262145 is refused.
        if (body.size() > limits.maxBodyBytes) refuse();
    });
    // The limit covers the whole exchange, however slowly the bytes trickle.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, &QNetworkReply::abort, Qt::QueuedConnection);
    deadline.start(limits.timeLimit);

    co_await raw;
    deadline.stop();

    try {
        // An abort by the deadline or by close shows up here as a reply error.
        if (oversized || raw->error() != QNetworkReply::NoError) co_return std::nullopt;
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Redirects are not followed; only a final answer counts.
        if (status < 200 || status >= 300) co_return std::nullopt;
        // Picks up bytes not yet taken by the readyRead handler, so the size is checked once more.
        body += raw->readAll();
        if (body.size() > limits.maxBodyBytes) co_return std::nullopt;
        co_return PlaceNameFormatter::placeNameFromAnswer(body, locale);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace velmora
