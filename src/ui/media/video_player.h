#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmora {

// Plays one local video file. Events arrive on the UI thread; open() fails with
// an exception whose what() is the engine's error text.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the file without starting playback; done once the first picture is
    // there (currentFrame() then shows it).
    virtual QCoro::Task<void> open(QString path) = 0;
    // The picture to show now; null before the first one.
    virtual QImage currentFrame() const = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(qint64 positionMs) = 0;
    virtual bool isPlaying() const = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    // 0..1
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool isMuted() const = 0;

Q_SIGNALS:
    void frameChanged();
    void playingChanged(bool playing);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    void audioChanged();
    // A failure during playback (opening failures are thrown by open()).
    void failed(QString message);
};

using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>()>;

std::unique_ptr<VideoPlayer> createVideoPlayer();
// An empty factory restores the Qt Multimedia one.
void setVideoPlayerFactory(VideoPlayerFactory factory);
// Whether a factory other than the Qt Multimedia one is installed.
bool hasVideoPlayerFactory();

}  // namespace velmora
