#pragma once

#include "core/domain/media_type.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velmora {

// One attachment of an entry.
struct DiaryMedia {
    QString id;
    MediaType type = MediaType::image;
    // Absolute path inside the app's media folders.
    QString path;
    // "mm:ss" for recordings.
    std::optional<QString> durationLabel;
    std::optional<QDateTime> capturedAt;
    std::optional<QDateTime> addedAt;
    std::optional<QString> location;
    MediaOrigin origin = MediaOrigin::unknown;

    // The same attachment at another path.
    DiaryMedia withPath(const QString& newPath) const {
        DiaryMedia media = *this;
        media.path = newPath;
        return media;
    }
};

// The attachment with its file named by its absolute "path": id, type, path,
// duration_label, captured_at, added_at, location, origin, in this order; times
// in milliseconds since the epoch, absent values null.
nlohmann::ordered_json diaryMediaToJson(const DiaryMedia& media);

// Whole minutes, a colon, the remaining seconds; both at least two digits.
QString formatDurationLabel(qint64 totalSeconds);

}  // namespace velmora
