#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace velmora {

// Screens holding work that leaving would lose (an unsaved draft) put a
// question here while they exist; the window asks them before it closes, so a
// close or a quit request never drops that work without the question.
class LeaveGuards {
public:
    // Answers true when leaving may go on.
    using Guard = std::function<QCoro::Task<bool>()>;

    // The guard goes with its owner.
    static void add(QObject* owner, Guard guard);
    static void remove(QObject* owner);
    static bool isEmpty();
    // Asks each guard in turn and stops at the first no; guards whose owner
    // went away meanwhile have nothing left to lose.
    static QCoro::Task<bool> askAll();
};

}  // namespace velmora
