/*
 * Keeps one program-wide slot with the current player and its pause callback; started() puts the
 * new player in before pausing the old one, and stopped() empties the slot.
 */
#include "ui/media/playback_coordinator.h"

#include <QPointer>

namespace velmora {

namespace {

struct Playing {
    QPointer<QObject> owner;
    std::function<void()> pause;
};

Playing& playing() {
    static Playing state;
    return state;
}

}  // namespace

void PlaybackCoordinator::started(QObject* owner, std::function<void()> pause) {
    Playing& now = playing();
    if (now.owner == owner) {
        now.pause = std::move(pause);
        return;
    }
    // Taken out first: the pause may report back through stopped().
    Playing before = std::exchange(now, Playing{owner, std::move(pause)});
    if (before.owner && before.pause) before.pause();
}

void PlaybackCoordinator::stopped(QObject* owner) {
    Playing& now = playing();
    // A late stop from an already replaced player leaves the newer one in place.
    if (now.owner == owner || !now.owner) now = Playing{};
}

QObject* PlaybackCoordinator::current() {
    return playing().owner;
}

}  // namespace velmora
