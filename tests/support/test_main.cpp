#include "test_support.h"

// Widget tests need a QApplication; the windowless core's tests link no
// QtWidgets and run under a QGuiApplication (images, fonts).
#ifdef VELMORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// GStreamer, GLib, fontconfig and the sound libraries keep process-wide
// allocations that the leak checker of the sanitizer build reports at exit;
// they are theirs, not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgstreamer-1.0.so\n"
           "leak:libgst\n"
           "leak:libpulse\n"
           "leak:libasound\n"
           "leak:libfontconfig.so\n"
           "leak:__vasprintf_internal\n";
}

int main(int argc, char** argv) {
    // Discovery runs outside CTest's environment, so the platform is set here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A private HOME per process: no test ever touches real user data.
    const std::string home = velmora::test::makePrivateHome();
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(false);
    const int result = RUN_ALL_TESTS();
    velmora::test::removePrivateHome(home);
    return result;
}
