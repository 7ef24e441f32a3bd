/*
 * This gives a test process its own home folder, a way to wait on the event loop, and a flag about
 * the leak check. makePrivateHome() has to run before homePath(), which is empty until then.
 */
#include "test_support.h"

#include <QDir>
#include <QEventLoop>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace velmora::test {

namespace {
std::string g_home;
}

std::string makePrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the string's own buffer, so afterwards the pattern holds the
    // real path.
    if (!::mkdtemp(pattern.data())) std::abort();
    g_home = pattern;
    ::setenv("HOME", g_home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (g_home + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (g_home + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (g_home + "/.cache").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    return g_home;
}

void removePrivateHome(const std::string& home) {
    if (!home.empty()) QDir(QString::fromStdString(home)).removeRecursively();
}

QString homePath() { return QString::fromStdString(g_home); }

bool waitUntil(const std::function<bool()>& predicate, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The predicate is tested before the deadline, so one that already holds gives true even with
    // a timeout of 0.
    while (!predicate()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

namespace {
bool leakCheckOff = false;
}  // namespace

void skipLeakCheck() { leakCheckOff = true; }
bool leakCheckSkipped() { return leakCheckOff; }

}  // namespace velmora::test
