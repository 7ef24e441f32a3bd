/*
 * Checks a media file before playback and lets a coroutine wait for a QMediaPlayer to load it.
 * Callers check the path first, then set the source and wait. The wait ends on the first outcome,
 * whether loaded, failed, released or timed out, and reports all but the first as a
 * MediaPlaybackError.
 */
#include "ui/media/media_player_support.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace velmora {

void MediaWake::wakeSoon() {
    QMetaObject::invokeMethod(this, &MediaWake::woken, Qt::QueuedConnection);
}

void requireMediaFile(const QString& path) {
    const QFileInfo info(path);
    // A directory also counts as not found; a file that exists but cannot be read is unplayable
    // instead.
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        throw MediaPlaybackError(
            MediaFailure::notFound,
            QCoreApplication::translate("MediaPlayer", "file not found: %1").arg(path));
    }
    if (!info.isReadable()) {
        throw MediaPlaybackError(
            MediaFailure::unplayable,
            QCoreApplication::translate("MediaPlayer", "file not readable: %1").arg(path));
    }
}

namespace {

// Stalled and ended media were loaded before, so they count too.
bool isLoaded(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::StalledMedia:
        case QMediaPlayer::EndOfMedia:
            return true;
        default:
            return false;
    }
}

}  // namespace

QCoro::Task<void> waitUntilMediaLoaded(QMediaPlayer* player, std::chrono::milliseconds timeout) {
    QPointer<QMediaPlayer> guard(player);
    // The coroutine waits on a timer it owns, started once the outcome is
    // known: the player may be released while we wait, and an error and a
    // status change may arrive in one turn.
    auto wake = std::make_unique<MediaWake>();
    QString error;
    bool settled = false;
    auto settle = [&settled, &wake] {
        if (settled) return;
        settled = true;
        wake->wakeSoon();
    };
    auto check = [&] {
        if (!guard) {
            error = QStringLiteral("player released");
            settle();
        } else if (guard->error() != QMediaPlayer::NoError ||
                   guard->mediaStatus() == QMediaPlayer::InvalidMedia) {
            error = guard->errorString();
            // An empty error means success at the end of the wait, so a failure without text needs
            // one.
            if (error.isEmpty()) error = QStringLiteral("invalid media");
            settle();
        } else if (isLoaded(guard->mediaStatus())) {
            settle();
        }
    };
    QTimer deadline;
    deadline.setSingleShot(true);
    // A timeout after the outcome is known must not turn a loaded file into a failure.
    QObject::connect(&deadline, &QTimer::timeout, wake.get(), [&] {
        if (settled) return;
        error = QStringLiteral("timed out opening the media");
        settle();
    });
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, wake.get(), check);
    QObject::connect(player, &QMediaPlayer::errorOccurred, wake.get(), check);
    // Qt clears QPointers before it emits destroyed(), so check() finds guard null here.
    QObject::connect(player, &QObject::destroyed, wake.get(), check);
    // The player may have loaded or failed before the connections existed, and would not signal
    // that again.
    check();
    if (!settled) deadline.start(timeout);
    co_await qCoro(wake.get(), &MediaWake::woken);
    if (!error.isEmpty()) throw MediaPlaybackError(MediaFailure::unplayable, error);
}

}  // namespace velmora
