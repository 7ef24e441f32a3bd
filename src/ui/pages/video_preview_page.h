#pragma once

#include "core/domain/diary_media.h"
#include "ui/pages/media_preview_parts.h"

#include <any>
#include <optional>

namespace velmora {

class LocalVideoPlayer;

// The full-page player of one video with its capture time, duration and place
// (only the video's own data).
class VideoPreviewPage : public PreviewPageFrame {
    Q_OBJECT
public:
    explicit VideoPreviewPage(std::optional<DiaryMedia> media, QWidget* parent = nullptr);

    // The navigation's value: a DiaryMedia, anything else means no video.
    static std::optional<DiaryMedia> mediaFromRouteExtra(const std::any& extra);

    const std::optional<DiaryMedia>& media() const { return m_media; }
    LocalVideoPlayer* player() const { return m_player; }
    QString capturedAtValue() const;
    QString durationValue() const;
    QString locationValue() const;

protected:
    void retranslate() override;

private:
    std::optional<DiaryMedia> m_media;
    LocalVideoPlayer* m_player = nullptr;
    MetadataItem* m_timeItem = nullptr;
    MetadataItem* m_durationItem = nullptr;
    MetadataItem* m_locationItem = nullptr;
};

}  // namespace velmora
