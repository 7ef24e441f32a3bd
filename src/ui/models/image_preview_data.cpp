/*
 * Unwraps a type-erased navigation value; any_cast matches only the exact stored type, so each
 * accepted form, including the optional, needs its own test.
 */
#include "ui/models/image_preview_data.h"

namespace velmora {

std::optional<ImagePreviewData> ImagePreviewData::fromRouteExtra(const std::any& extra) {
    if (const auto* data = std::any_cast<ImagePreviewData>(&extra)) return *data;
    if (const auto* data = std::any_cast<std::optional<ImagePreviewData>>(&extra)) return *data;
    if (const auto* media = std::any_cast<DiaryMedia>(&extra)) return ImagePreviewData{*media, {}, {}};
    return std::nullopt;
}

}  // namespace velmora
