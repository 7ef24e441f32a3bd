#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

class QMediaPlayer;

namespace velmora {

// Why a file could not be played, as the user is told it.
enum class MediaFailure { notFound, unplayable, noSoundDevice };

// A failure of a player operation. The kind is what the user reads; what()
// keeps the engine's own words for whoever debugs it.
class MediaPlaybackError : public std::runtime_error {
public:
    explicit MediaPlaybackError(MediaFailure kind, const QString& detail = {})
        : std::runtime_error(detail.toStdString()), m_kind(kind) {}
    MediaFailure kind() const { return m_kind; }

private:
    MediaFailure m_kind;
};

// Something a coroutine can wait on: wakeSoon() emits woken() on the next turn
// of the event loop, so the waiter has always connected by then.
class MediaWake : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void wakeSoon();
Q_SIGNALS:
    void woken();
};

// Throws when path names no readable file, before any engine is involved (the
// engine's own "resource not found" says less).
void requireMediaFile(const QString& path);

// Waits until the player's current source is loaded; throws the player's error
// text when it turns out invalid, the timeout passes or the player goes away.
QCoro::Task<void> waitUntilMediaLoaded(QMediaPlayer* player, std::chrono::milliseconds timeout);

}  // namespace velmora
