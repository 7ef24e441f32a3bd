#pragma once

#include "ui/media/media_player_support.h"
#include "ui/media/video_player.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace velmora {

// How the picture is fitted into the box.
enum class VideoFit { contain, cover };

class VideoSurface;
class VideoControls;

// Opens a local video file and shows it: black with a spinner while opening,
// the error text when that failed, else the first frame, with the usual
// controls (play/pause, seeking, volume, full screen) when asked for. Without
// controls it never plays.
class LocalVideoPlayer : public QWidget {
    Q_OBJECT
public:
    enum class Phase { opening, failed, shown };

    LocalVideoPlayer(QString path, bool showControls, VideoFit fit, QWidget* parent = nullptr);
    ~LocalVideoPlayer() override;

    // A different path releases the player and opens the new file; the same
    // path keeps everything.
    void setPath(QString path);
    const QString& path() const { return m_path; }
    bool showsControls() const { return m_showControls; }
    VideoFit fit() const { return m_fit; }

    Phase phase() const { return m_phase; }
    // The failure as the user reads it: the localized prefix and a short reason.
    QString errorText() const;
    // The picture shown now (null until the first frame).
    QImage currentFrame() const;
    VideoPlayer* player() const { return m_player.get(); }

    QSize sizeHint() const override { return {480, 270}; }

Q_SIGNALS:
    void phaseChanged(velmora::LocalVideoPlayer::Phase phase);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initializePlayer();
    void releasePlayer();
    QCoro::Task<void> openVideo(quint64 generation);
    void setPhase(Phase phase);
    void toggleFullScreen();

    QString m_path;
    bool m_showControls;
    VideoFit m_fit;
    Phase m_phase = Phase::opening;
    QString m_error;
    std::optional<MediaFailure> m_failure;
    quint64 m_generation = 0;
    std::unique_ptr<VideoPlayer> m_player;
    VideoSurface* m_surface = nullptr;
    VideoControls* m_controls = nullptr;
    class QTimer* m_spinner;
    int m_spinStep = 0;
    QPointer<QWidget> m_fullScreen;
};

}  // namespace velmora
