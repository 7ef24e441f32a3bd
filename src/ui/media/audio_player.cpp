/*
 * Plays a local file through QMediaPlayer and translates that engine's signals into those of
 * AudioPlayer. play() waits until the media has loaded before it starts the engine; state changes
 * come back through setState(), which drops repeats. Between the end of a recording and the next
 * start, m_afterEnd holds position reports back. createAudioPlayer() prefers an installed factory
 * and otherwise builds the Qt player.
 */
#include "ui/media/audio_player.h"

#include "ui/media/media_player_support.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// Qt Multimedia (GStreamer) behind the interface; one engine per player.
class QtAudioPlayer final : public AudioPlayer {
public:
    QtAudioPlayer() : m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this)) {
        m_player->setAudioOutput(m_output);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState s) {
                    switch (s) {
                        case QMediaPlayer::PlayingState:
                            setState(AudioPlayerState::playing);
                            break;
                        case QMediaPlayer::PausedState:
                            setState(AudioPlayerState::paused);
                            break;
                        case QMediaPlayer::StoppedState:
                            // The engine stops both at the end and when told to; only the media
                            // status tells the two apart. If the end was already reported,
                            // setState() ignores the repeat.
                            setState(m_player->mediaStatus() == QMediaPlayer::EndOfMedia
                                         ? AudioPlayerState::completed
                                         : AudioPlayerState::stopped);
                            break;
                    }
                });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus s) {
                    if (s != QMediaPlayer::EndOfMedia) return;
                    // The engine may still report the end position; the listener has
                    // been told to start over.
                    m_afterEnd = true;
                    setState(AudioPlayerState::completed);
                    Q_EMIT completed();
                });
        connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
            // Without this check a late report of, say, 65000 ms would undo the listener's return
            // to 0.
            if (!m_afterEnd) Q_EMIT positionChanged(ms);
        });
        connect(m_player, &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    }

    ~QtAudioPlayer() override {
        // Set first, so setState() refuses any further change. The signals are cut before stop(),
        // which would otherwise call back into an object being destroyed.
        m_state = AudioPlayerState::disposed;
        // No event of a released player reaches anyone.
        m_player->disconnect(this);
        m_player->stop();
    }

    // Takes the path by value, because the coroutine can outlive the caller's string. Failures
    // reach the caller as exceptions from the awaited task.
    QCoro::Task<void> play(QString path) override {
        requireMediaFile(path);
        QPointer<QtAudioPlayer> self(this);
        const QUrl url = QUrl::fromLocalFile(path);
        if (m_player->source() == url && m_player->mediaStatus() != QMediaPlayer::InvalidMedia) {
            // A file that is already loaded is only rewound, which spares loading it again.
            m_player->setPosition(0);
        } else {
            m_player->setSource(url);
        }
        co_await waitUntilMediaLoaded(m_player, 15s);
        // The player can be released during the wait, and m_player goes with it, so nothing below
        // may run then.
        if (!self)
            throw MediaPlaybackError(MediaFailure::unplayable, QStringLiteral("player released"));
        if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) m_player->setPosition(0);
        // Asked on each start, so a device connected after an earlier failure is found.
        if (QMediaDevices::audioOutputs().isEmpty())
            throw MediaPlaybackError(MediaFailure::noSoundDevice);
        // Lifted only now, so a rewind above is not reported while the last ending still counts.
        m_afterEnd = false;
        m_player->play();
    }

    void seek(qint64 positionMs) override { m_player->setPosition(positionMs); }

    // Finishes without suspending; the caller learns of the new state from stateChanged, not from
    // this task's return. resume() works the same way.
    QCoro::Task<void> pause() override {
        m_player->pause();
        co_return;
    }

    QCoro::Task<void> resume() override {
        m_player->play();
        co_return;
    }

    AudioPlayerState state() const override { return m_state; }

private:
    void setState(AudioPlayerState state) {
        if (m_state == state || m_state == AudioPlayerState::disposed) return;
        m_state = state;
        Q_EMIT stateChanged(state);
    }

    QMediaPlayer* m_player;
    QAudioOutput* m_output;
    AudioPlayerState m_state = AudioPlayerState::stopped;
    bool m_afterEnd = false;
};

AudioPlayerFactory& installedFactory() {
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static AudioPlayerFactory factory;
    return factory;
}

}  // namespace

std::unique_ptr<AudioPlayer> createAudioPlayer() {
    if (const auto& factory = installedFactory()) return factory();
    return std::make_unique<QtAudioPlayer>();
}

// Affects only players created afterwards; an empty factory brings the Qt player back.
void setAudioPlayerFactory(AudioPlayerFactory factory) {
    installedFactory() = std::move(factory);
}

}  // namespace velmora
