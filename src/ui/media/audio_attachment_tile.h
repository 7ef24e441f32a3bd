#pragma once

#include "core/domain/diary_media.h"
#include "ui/media/audio_player.h"
#include "ui/media/media_player_support.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace velmora {

class ActionButton;

// One audio recording: a play/pause button, the title with a status line, an
// optional remove button and, while it plays, a progress bar that seeks. Every
// tile has its own player (made on the first press); starting one pauses
// whatever else plays.
class AudioAttachmentTile : public QWidget {
    Q_OBJECT
public:
    explicit AudioAttachmentTile(DiaryMedia media, std::function<void()> onRemove = {},
                                 QWidget* parent = nullptr);
    ~AudioAttachmentTile() override;

    const DiaryMedia& media() const { return m_media; }
    // Shows another recording, as a list card does when it is given another
    // entry: the player of the previous one is released. Only while nothing
    // plays or is on its way (isReusable()).
    void setMedia(DiaryMedia media);
    bool isReusable() const;
    // Lets the player go (a new one is made on the next press).
    void releasePlayer();
    QString titleText() const;
    QString statusText() const;
    AudioPlayerState playerState() const { return m_state; }
    bool isBusy() const { return m_busy; }
    // clamp(position / duration, 0, 1); nothing while the duration is unknown.
    std::optional<qreal> progress() const;

    // minutes:seconds, both at least two digits; minutes do not wrap at 60.
    static QString formatDuration(qint64 milliseconds);

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AudioPlayer* player();
    QCoro::Task<void> togglePlayback();
    QCoro::Task<void> pauseForAnother();
    void refresh();

    DiaryMedia m_media;
    std::function<void()> m_onRemove;
    std::unique_ptr<AudioPlayer> m_player;
    AudioPlayerState m_state = AudioPlayerState::stopped;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<MediaFailure> m_failure;

    class AudioPlayButton* m_playButton;
    QLabel* m_title;
    QLabel* m_status;
    ActionButton* m_removeButton = nullptr;
    class AudioProgressBar* m_progressBar;
};

}  // namespace velmora
