#pragma once

#include "core/domain/diary_media.h"

#include <QDateTime>
#include <QString>

#include <any>
#include <optional>

namespace velmora {

// What the image preview shows: the photo, and the time and place of the entry
// it belongs to, used when the photo has none of its own.
struct ImagePreviewData {
    DiaryMedia media;
    std::optional<QDateTime> entryTime;
    std::optional<QString> entryLocation;

    // The value handed along with a navigation: an ImagePreviewData, or a bare
    // DiaryMedia (no entry time or place); anything else means no photo.
    static std::optional<ImagePreviewData> fromRouteExtra(const std::any& extra);
};

}  // namespace velmora
