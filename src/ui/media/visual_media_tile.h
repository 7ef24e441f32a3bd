#pragma once

#include "core/domain/diary_media.h"
#include "kit/kept_picture.h"
#include "ui/media/media_thumbnail_cache.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace velmora {

// Order matters: compact, regular.
enum class MediaTileDensity { compact, regular };
// Order matters: dateTime, day.
enum class VideoTimestampStyle { dateTime, day };

// The square thumbnail of one photo or video (an audio item gets a
// microphone placeholder). It paints everything itself from the shared
// thumbnail cache: creating one is cheap, and the list recycles tiles with
// setMedia(). A video shows its first frame and never plays.
class VisualMediaTile : public QWidget {
    Q_OBJECT
public:
    VisualMediaTile(DiaryMedia media, VideoTimestampStyle style, MediaTileDensity density,
                    bool hoverFeedback, QWidget* parent = nullptr);
    ~VisualMediaTile() override;

    void setMedia(const DiaryMedia& media);
    const DiaryMedia& media() const { return m_media; }
    void setTapAction(std::function<void()> action);
    void setDeleteAction(std::function<void()> action);
    bool hasTapAction() const { return bool(m_tap); }
    bool hasDeleteAction() const { return bool(m_delete); }
    MediaTileDensity density() const { return m_density; }
    VideoTimestampStyle timestampStyle() const { return m_style; }

    // Whether a release at pos on a tile of that size hits the delete corner.
    static bool isDeleteTapZone(QPointF pos, QSizeF size, MediaTileDensity density);

    // Hovered with hover feedback on.
    bool isActive() const { return m_hovered && m_hoverFeedback; }
    // The text drawn at the top left of a video tile; empty when none.
    QString timestampText() const;
    // Whether a decoded picture (photo or first frame) is shown.
    bool hasPicture() const { return m_thumbnail && m_thumbnail->isValid(); }
    // Why there is no picture, once that is known.
    QString pictureError() const { return m_thumbnail ? m_thumbnail->error : QString(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refreshInput();
    void requestPicture();
    void setHovered(bool hovered);
    int neededEdge() const;
    void paintTile(QPainter& p) const;

    // Everything the tile's look depends on besides its size.
    struct Look {
        // The theme, which changes only with its preset.
        quint64 theme = 0;
        qreal active = 0;
        MediaType type = MediaType::image;
        bool thumbnailKnown = false;
        qint64 picture = 0;
        QString error;
        bool videoFileExists = false;
        bool deletable = false;
        QString timestamp;
        QString duration;
        // Every field: a field left out would leave a stale picture on screen.
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    DiaryMedia m_media;
    VideoTimestampStyle m_style;
    MediaTileDensity m_density;
    bool m_hoverFeedback;
    std::function<void()> m_tap;
    std::function<void()> m_delete;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_videoFileExists = false;
    qreal m_active = 0;  // 0..1, animated
    QVariantAnimation* m_activeAnimation = nullptr;
    // Answers of the cache are tied to this token; a new media item replaces it,
    // so stale answers are dropped and stale work is skipped.
    QObject* m_requestToken = nullptr;
    int m_requestedEdge = 0;
    std::optional<MediaThumbnail> m_thumbnail;
    KeptPicture<Look> m_picture;
};

}  // namespace velmora
