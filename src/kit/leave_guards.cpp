/*
 * Keeps one list of guards for the process, ties them to their owners by QPointer, and asks them
 * in order until one refuses; entries of destroyed owners are swept out at the next call rather
 * than at once.
 */
#include "kit/leave_guards.h"

#include <QPointer>

#include <vector>

namespace velmora {

namespace {

struct Registered {
    QPointer<QObject> owner;
    LeaveGuards::Guard guard;
};

std::vector<Registered>& registry() {
    static std::vector<Registered> guards;
    return guards;
}

void dropGone() {
    auto& guards = registry();
    std::erase_if(guards, [](const Registered& r) { return !r.owner; });
}

}  // namespace

void LeaveGuards::add(QObject* owner, Guard guard) {
    if (!owner || !guard) return;
    dropGone();
    registry().push_back({owner, std::move(guard)});
}

void LeaveGuards::remove(QObject* owner) {
    std::erase_if(registry(),
                  [owner](const Registered& r) { return !r.owner || r.owner == owner; });
}

bool LeaveGuards::isEmpty() {
    dropGone();
    return registry().empty();
}

QCoro::Task<bool> LeaveGuards::askAll() {
    dropGone();
    // A copy: guards may come and go while one of them waits for the user.
    const std::vector<Registered> guards = registry();
    for (const Registered& each : guards) {
        if (!each.owner) continue;
        // The closure lives in the local copy, so what it captured outlasts the wait even if its
        // entry is removed.
        auto ask = each.guard();
        const bool allowed = co_await std::move(ask);
        if (!allowed) co_return false;
    }
    co_return true;
}

}  // namespace velmora
