/*
 * Wraps the Qt media player behind the VideoPlayer interface and lets another implementation be
 * installed in its place. Frames arrive through the sink into m_frame and are announced with
 * frameChanged(), which open() itself awaits to learn that the first picture is there.
 * currentFrame() converts a frame to an image only when asked and keeps the result until the next
 * one. m_opened separates the two ways of reporting errors: exceptions while opening, the failed()
 * signal afterwards. createVideoPlayer() asks the installed factory first and otherwise builds the
 * Qt player.
 */
#include "ui/media/video_player.h"

#include "ui/media/media_player_support.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <qcoro/qcorosignal.h>

namespace velmora {
namespace {

using namespace std::chrono_literals;

// QMediaPlayer drawing into a QVideoSink. The engine shows no picture after
// loading; pausing makes it preroll and hand over the first frame without
// playing anything.
class QtVideoPlayer final : public VideoPlayer {
public:
    QtVideoPlayer() : m_player(new QMediaPlayer(this)), m_sink(new QVideoSink(this)) {
        m_player->setVideoSink(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // Releasing or stopping hands over an empty frame: keep the last picture.
            if (!frame.isValid()) return;
            m_frame = frame;
            // Drops the image of the previous frame; currentFrame() makes a new one on demand.
            m_image = QImage();
            Q_EMIT frameChanged();
        });
        connect(m_player, &QMediaPlayer::playbackStateChanged, this,
                [this](QMediaPlayer::PlaybackState s) {
                    // Pausing reports false as well, so the pause() within open() can send
                    // playingChanged(false) although nothing has played.
                    Q_EMIT playingChanged(s == QMediaPlayer::PlayingState);
                });
        connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::positionChanged);
        connect(m_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::durationChanged);
        connect(m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& text) {
                    // While opening, open() throws the error itself, and a signal would report it
                    // twice.
                    if (m_opened) Q_EMIT failed(text);
                });
        connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus s) {
                    // At the end the picture stays; the next play starts over.
                    if (s == QMediaPlayer::EndOfMedia) Q_EMIT playingChanged(false);
                });
    }

    ~QtVideoPlayer() override {
        // Disconnected before stop(), whose state changes would otherwise be signalled to
        // listeners by a player already being destroyed.
        m_player->disconnect(this);
        m_sink->disconnect(this);
        m_player->stop();
    }

    // Can be called again for another file: the old picture and the opened mark are cleared first,
    // so an earlier frame cannot pass for the new file's. If the player is destroyed during a
    // wait, self is null and the coroutine throws without touching members.
    QCoro::Task<void> open(QString path) override {
        requireMediaFile(path);
        QPointer<QtVideoPlayer> self(this);
        m_opened = false;
        m_frame = QVideoFrame();
        m_image = QImage();
        m_player->setSource(QUrl::fromLocalFile(path));
        co_await waitUntilMediaLoaded(m_player, 15s);
        if (!self)
            throw MediaPlaybackError(MediaFailure::unplayable, QStringLiteral("player released"));
        if (!m_frame.isValid()) {
            m_player->pause();
            // The frame is tested before waiting, so one delivered during pause() is not missed.
            // Each wait lasts up to 10 seconds, and running out of time ends in the exception
            // below.
            while (self && !m_frame.isValid()) {
                auto changed = co_await qCoro(this, &VideoPlayer::frameChanged, 10s);
                if (!changed) break;
            }
            if (!self)
                throw MediaPlaybackError(MediaFailure::unplayable,
                                         QStringLiteral("player released"));
            if (!m_frame.isValid()) {
                QString error = m_player->errorString();
                throw MediaPlaybackError(
                    MediaFailure::unplayable,
                    error.isEmpty() ? QStringLiteral("no video picture") : error);
            }
        }
        m_opened = true;
    }

    QImage currentFrame() const override {
        // Converting is costly and most frames may never be asked for, so it happens here, once
        // per frame; m_image is mutable for this reason.
        if (m_image.isNull() && m_frame.isValid()) m_image = m_frame.toImage();
        return m_image;
    }

    void play() override {
        if (!m_output) {
            m_output = new QAudioOutput(this);
            // Volume and mute set before the first play were only stored, so they are applied to
            // the new output here.
            m_output->setVolume(m_volume);
            m_output->setMuted(m_muted);
            m_player->setAudioOutput(m_output);
        }
        // Rewinds after the end, so that playing starts from the beginning.
        if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) m_player->setPosition(0);
        m_player->play();
    }
    void pause() override { m_player->pause(); }
    void seek(qint64 positionMs) override { m_player->setPosition(positionMs); }
    bool isPlaying() const override {
        return m_player->playbackState() == QMediaPlayer::PlayingState;
    }
    qint64 position() const override { return m_player->position(); }
    qint64 duration() const override { return m_player->duration(); }

    void setVolume(float volume) override {
        // Out-of-range values are clamped: 1.5 becomes 1.0. The value is kept even without an
        // output, and audioChanged() is sent even when nothing changed.
        m_volume = qBound(0.0f, volume, 1.0f);
        if (m_output) m_output->setVolume(m_volume);
        Q_EMIT audioChanged();
    }
    float volume() const override { return m_volume; }
    void setMuted(bool muted) override {
        m_muted = muted;
        if (m_output) m_output->setMuted(muted);
        Q_EMIT audioChanged();
    }
    bool isMuted() const override { return m_muted; }

private:
    QMediaPlayer* m_player;
    QVideoSink* m_sink;
    // Made on the first play: a player that never plays opens no sound device.
    QAudioOutput* m_output = nullptr;
    QVideoFrame m_frame;
    mutable QImage m_image;
    float m_volume = 1.0f;
    bool m_muted = false;
    bool m_opened = false;
};

// Returned by reference, so setVideoPlayerFactory() replaces the stored one; it is created empty
// on first use, which avoids depending on the order of static initialisation.
VideoPlayerFactory& installedFactory() {
    static VideoPlayerFactory factory;
    return factory;
}

}  // namespace

// The caller owns the result, which has no parent object.
std::unique_ptr<VideoPlayer> createVideoPlayer() {
    if (const auto& factory = installedFactory()) return factory();
    return std::make_unique<QtVideoPlayer>();
}

bool hasVideoPlayerFactory() {
    return bool(installedFactory());
}

// Affects only players created afterwards; existing ones stay as they are.
void setVideoPlayerFactory(VideoPlayerFactory factory) {
    installedFactory() = std::move(factory);
}

}  // namespace velmora
