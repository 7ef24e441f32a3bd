/*
 * Shows one video above or beside its capture time, duration and place, or an empty state when the
 * route carried no media. The factory unwraps the route's value and the constructor builds one of
 * the two forms. All text is filled in by retranslate, which therefore has to cope with both.
 */
#include "ui/pages/video_preview_page.h"

#include "core/localization/app_strings.h"
#include "ui/widgets/widget_strings.h"
#include "ui/pages/route_pages.h"
#include "ui/media/local_video_player.h"

#include <QLabel>

namespace velmora {
namespace {

// A 16:9 box, as wide as allowed, centred in the panel.
class VideoPanel : public QWidget {
public:
    explicit VideoPanel(LocalVideoPlayer* player) : m_player(player) {
        setObjectName(QStringLiteral("video-preview-panel"));
        // The panel becomes the player's parent, so it owns the player and sets its geometry on
        // each resize.
        player->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const bool wide = window()->width() >= 760 || width() >= 760;
        qreal w = qMin<qreal>(width(), wide ? 1080 : 820);
        // Width leads and height limits: a panel of 1000 by 400 first gives 1000 by 562.5, which
        // is too tall, so it becomes about 711 by 400 with some 144 free on either side.
        qreal h = w * 9 / 16;
        if (h > height()) {
            h = height();
            w = h * 16 / 9;
        }
        m_player->setGeometry(QRectF((width() - w) / 2, (height() - h) / 2, w, h).toRect());
    }

private:
    LocalVideoPlayer* m_player;
};

// A missing, empty or blank text reads as not provided; other text loses its outer spaces.
QString metadataValue(const std::optional<QString>& text, const AppStrings& s) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? s.notProvided() : trimmed;
}

}  // namespace

std::optional<DiaryMedia> VideoPreviewPage::mediaFromRouteExtra(const std::any& extra) {
    // The pointer form of any_cast yields null on a type mismatch instead of throwing, so both
    // forms can be tried in turn. An empty optional passes through as no video.
    if (const auto* media = std::any_cast<DiaryMedia>(&extra)) return *media;
    if (const auto* media = std::any_cast<std::optional<DiaryMedia>>(&extra)) return *media;
    return std::nullopt;
}

VideoPreviewPage::VideoPreviewPage(std::optional<DiaryMedia> media, QWidget* parent)
    : PreviewPageFrame(parent), m_media(std::move(media)) {
    setObjectName(QStringLiteral("video-preview-page"));
    if (!m_media) {
        showEmptyState(QStringLiteral("video-preview-empty"));
    } else {
        m_player = new LocalVideoPlayer(m_media->path, true, VideoFit::contain);
        auto* panel = new VideoPanel(m_player);
        m_timeItem = new MetadataItem(QStringLiteral("video-preview-time"));
        m_durationItem = new MetadataItem(QStringLiteral("video-preview-duration"));
        m_locationItem = new MetadataItem(QStringLiteral("video-preview-location"));
        auto* card = new MetadataCard({m_timeItem, m_durationItem, m_locationItem});
        setBody(new PreviewStage(panel, card));
    }
    // Runs last, once the items or the empty state exist; the base constructor could not have
    // reached this override.
    retranslate();
}

QString VideoPreviewPage::capturedAtValue() const {
    const AppStrings s = stringsOf(this);
    if (!m_media || !m_media->capturedAt) return s.notProvided();
    return s.formatDateTime(*m_media->capturedAt);
}

QString VideoPreviewPage::durationValue() const {
    const AppStrings s = stringsOf(this);
    return metadataValue(m_media ? m_media->durationLabel : std::nullopt, s);
}

QString VideoPreviewPage::locationValue() const {
    const AppStrings s = stringsOf(this);
    return metadataValue(m_media ? m_media->location : std::nullopt, s);
}

void VideoPreviewPage::retranslate() {
    const AppStrings s = stringsOf(this);
    setTitle(s.videoPreviewPageTitle());
    if (QLabel* empty = emptyState()) empty->setText(s.noVideoSelected());
    // The three items stay null on a page without a video.
    if (m_timeItem) m_timeItem->setTexts(s.videoCapturedAtLabel(), capturedAtValue());
    if (m_durationItem) m_durationItem->setTexts(s.videoDurationLabel(), durationValue());
    if (m_locationItem) m_locationItem->setTexts(s.videoCapturedLocationLabel(), locationValue());
}

QWidget* createVideoPreviewPage(const PageContext& context) {
    auto* page = new VideoPreviewPage(VideoPreviewPage::mediaFromRouteExtra(context.match.extra));
    page->setBackPops(context.router);
    return page;
}

}  // namespace velmora
