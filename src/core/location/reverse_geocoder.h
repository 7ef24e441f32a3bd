#pragma once

#include "core/location/position_source.h"

#include <QLocale>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace velmora {

struct ReverseGeocoderLimits {
    // Wall-clock limit of the whole exchange, from sending to the last byte.
    std::chrono::milliseconds timeLimit{10'000};
    // Answers are small; a larger body is not read to its end.
    qint64 maxBodyBytes = 256 * 1024;
};

// Asks a Nominatim-compatible web service for the place name of a position.
// Answers are untrusted: every failure gives nothing, never an exception.
// Redirects are not followed, so nothing is sent to any host but the
// configured one.
class ReverseGeocoder {
public:
    explicit ReverseGeocoder(QUrl baseUrl = defaultBaseUrl(), ReverseGeocoderLimits limits = {});
    ~ReverseGeocoder();
    ReverseGeocoder(const ReverseGeocoder&) = delete;
    ReverseGeocoder& operator=(const ReverseGeocoder&) = delete;

    // The public OpenStreetMap service.
    static QUrl defaultBaseUrl();
    // VELMORA_GEOCODER_URL when it holds an http or https address, else the
    // default.
    static QUrl baseUrlFromEnvironment();
    static QUrl requestUrl(const QUrl& baseUrl, const GeoPosition& position, const QLocale& locale);
    static QString userAgent();

    const QUrl& baseUrl() const { return m_baseUrl; }

    // The place name, or nothing when the service gives nothing usable.
    // Lookups may overlap and may outlive this object.
    QCoro::Task<std::optional<QString>> placeName(GeoPosition position, QLocale locale);
    // Ends the requests in flight (they give nothing) and refuses new ones.
    void close();

private:
    QUrl m_baseUrl;
    ReverseGeocoderLimits m_limits;
    std::shared_ptr<QNetworkAccessManager> m_network;
};

}  // namespace velmora
