#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <string>

namespace velmora::test {

// Creates a fresh HOME (with XDG folders inside) and points the process at it.
std::string makePrivateHome();
void removePrivateHome(const std::string& home);
// The private HOME of this process.
QString homePath();

// Runs the event loop until the predicate holds or the timeout passes.
bool waitUntil(const std::function<bool()>& predicate, int timeoutMs = 5000);

}  // namespace velmora::test
