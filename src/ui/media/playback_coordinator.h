#pragma once

#include <QObject>

#include <functional>

namespace velmora {

// One recording or video plays at a time in the whole program: whatever starts
// playing says so here, and what played before it is paused. Players take part
// by themselves, so every screen that shows one follows the rule.
class PlaybackCoordinator {
public:
    // owner has started playing; pause is how to stop it when another starts.
    static void started(QObject* owner, std::function<void()> pause);
    // owner is no longer playing (paused, ended, failed or gone).
    static void stopped(QObject* owner);
    static QObject* current();
};

}  // namespace velmora
