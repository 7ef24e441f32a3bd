#pragma once

#include <QString>

#include <optional>

namespace velmora {

// Index order matters: image, audio, video. Stored by name.
enum class MediaType { image, audio, video };

// Index order matters: unknown, imported, captured, recorded. Stored by name.
enum class MediaOrigin { unknown, imported, captured, recorded };

QString toName(MediaType type);
QString toName(MediaOrigin origin);
std::optional<MediaType> mediaTypeFromName(const QString& name);
std::optional<MediaOrigin> mediaOriginFromName(const QString& name);

}  // namespace velmora
