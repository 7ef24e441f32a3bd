#pragma once

#include "ui/media/audio_player.h"
#include "ui/media/media_player_support.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <optional>
#include <stdexcept>

namespace velmora::test {

// An audio player the test drives: it reports what the test tells it to, and
// a play request can be held open or made to fail.
class FakeAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    // Settings of the next fake made (tiles make their player on first use).
    static inline bool holdNextRequests = false;
    static inline std::optional<QString> nextFailure;
    static inline std::optional<MediaFailure> nextMediaFailure;

    FakeAudioPlayer()
        : holdRequests(holdNextRequests), failure(nextFailure), mediaFailure(nextMediaFailure) {
        holdNextRequests = false;
        nextFailure.reset();
        nextMediaFailure.reset();
    }

    QCoro::Task<void> play(QString path) override {
        ++playCalls;
        lastPath = path;
        if (holdRequests) co_await qCoro(this, &FakeAudioPlayer::releaseRequests);
        if (failure) throw std::runtime_error(failure->toStdString());
        if (mediaFailure) throw MediaPlaybackError(*mediaFailure, QStringLiteral("engine text"));
        report(AudioPlayerState::playing);
    }
    QCoro::Task<void> pause() override {
        ++pauseCalls;
        report(AudioPlayerState::paused);
        co_return;
    }
    QCoro::Task<void> resume() override {
        ++resumeCalls;
        report(AudioPlayerState::playing);
        co_return;
    }
    AudioPlayerState state() const override { return m_state; }
    void seek(qint64 positionMs) override {
        seeks.append(positionMs);
        Q_EMIT positionChanged(positionMs);
    }

    void report(AudioPlayerState state) {
        m_state = state;
        Q_EMIT stateChanged(state);
    }
    void reportProgress(qint64 positionMs, qint64 durationMs) {
        Q_EMIT durationChanged(durationMs);
        Q_EMIT positionChanged(positionMs);
    }
    void finish() {
        report(AudioPlayerState::completed);
        Q_EMIT completed();
    }

    int playCalls = 0;
    int pauseCalls = 0;
    int resumeCalls = 0;
    QString lastPath;
    QList<qint64> seeks;
    bool holdRequests;
    std::optional<QString> failure;
    std::optional<MediaFailure> mediaFailure;

Q_SIGNALS:
    void releaseRequests();

private:
    AudioPlayerState m_state = AudioPlayerState::stopped;
};

// Installs a factory of fakes for the life of the object and remembers the
// last fake made.
class FakeAudioPlayerFactory {
public:
    FakeAudioPlayerFactory() {
        setAudioPlayerFactory([this] {
            auto player = std::make_unique<FakeAudioPlayer>();
            last = player.get();
            return player;
        });
    }
    ~FakeAudioPlayerFactory() { setAudioPlayerFactory({}); }
    QPointer<FakeAudioPlayer> last;
};

}  // namespace velmora::test
