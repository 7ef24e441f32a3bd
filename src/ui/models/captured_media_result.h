#pragma once

#include "core/domain/media_type.h"

#include <QDateTime>
#include <QString>

#include <any>
#include <optional>

namespace velmora {

// Whether the camera page opens for a still photo or a video.
enum class CameraCaptureMode { photo, video };

// What the camera page hands back when the user takes its photo or video: the
// file, already inside the app's media folders, and when and where it was taken.
struct CapturedMediaResult {
    MediaType type = MediaType::image;  // image or video
    QString path;
    std::optional<QString> durationLabel;  // "mm:ss" for a video
    std::optional<QDateTime> capturedAt;
    std::optional<QString> placeName;

    // The camera page's answer to a push: a CapturedMediaResult, or nothing for
    // a page closed without one (or any other value).
    static std::optional<CapturedMediaResult> fromRouteResult(const std::any& result);
};

}  // namespace velmora
