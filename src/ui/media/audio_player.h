#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace velmora {

// Order matters: stopped, playing, paused, completed, disposed.
enum class AudioPlayerState { stopped, playing, paused, completed, disposed };

// Plays one audio file at a time. Events arrive on the UI thread. Operations
// fail with an exception whose what() is the player's own error text.
class AudioPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays the file at path from its start.
    virtual QCoro::Task<void> play(QString path) = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> resume() = 0;
    virtual AudioPlayerState state() const = 0;
    // Moves the playing or paused recording to positionMs.
    virtual void seek(qint64 positionMs) { Q_UNUSED(positionMs); }

Q_SIGNALS:
    void stateChanged(velmora::AudioPlayerState state);
    void positionChanged(qint64 positionMs);
    void durationChanged(qint64 durationMs);
    // The file played to its end.
    void completed();
};

using AudioPlayerFactory = std::function<std::unique_ptr<AudioPlayer>()>;

// A new player from the installed factory (Qt Multimedia unless a test put a
// fake in its place).
std::unique_ptr<AudioPlayer> createAudioPlayer();
// An empty factory restores the Qt Multimedia one.
void setAudioPlayerFactory(AudioPlayerFactory factory);

}  // namespace velmora
