/*
 * Turns the media enums into the names they are stored under and back again. Both directions must
 * stay in step: a name that toName() writes but its counterpart does not know would read back as
 * nothing.
 */
#include "core/domain/media_type.h"

namespace velmora {

QString toName(MediaType type) {
    switch (type) {
    case MediaType::image: return QStringLiteral("image");
    case MediaType::audio: return QStringLiteral("audio");
    case MediaType::video: return QStringLiteral("video");
    }
    // Reached only by a value outside the enum, such as one cast from an integer. The switch has
    // no default case, so a compiler can warn when a new enumerator is not handled.
    return QStringLiteral("image");
}

QString toName(MediaOrigin origin) {
    switch (origin) {
    case MediaOrigin::unknown: return QStringLiteral("unknown");
    case MediaOrigin::imported: return QStringLiteral("imported");
    case MediaOrigin::captured: return QStringLiteral("captured");
    case MediaOrigin::recorded: return QStringLiteral("recorded");
    }
    return QStringLiteral("unknown");
}

// The match is exact, including letter case: "Image" gives nullopt, and the choice of a fallback
// is left to the caller.
std::optional<MediaType> mediaTypeFromName(const QString& name) {
    if (name == QLatin1String("image")) return MediaType::image;
    if (name == QLatin1String("audio")) return MediaType::audio;
    if (name == QLatin1String("video")) return MediaType::video;
    return std::nullopt;
}

std::optional<MediaOrigin> mediaOriginFromName(const QString& name) {
    if (name == QLatin1String("unknown")) return MediaOrigin::unknown;
    if (name == QLatin1String("imported")) return MediaOrigin::imported;
    if (name == QLatin1String("captured")) return MediaOrigin::captured;
    if (name == QLatin1String("recorded")) return MediaOrigin::recorded;
    return std::nullopt;
}

}  // namespace velmora
