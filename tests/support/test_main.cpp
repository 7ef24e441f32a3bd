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

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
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

// Set here rather than in CTest's environment, which passes the first of
// several variables only. The leak checker does not follow __tls_get_addr:
// with a sound server up, the video player's test left a block of a library's
// dynamic thread-local storage that the checker's tracer could not read, and
// the tracer crashed after the test had passed. Blocks it does not know of
// are not scanned, which can only report more leaks, never hide one.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "intercept_tls_get_addr=0";
}

extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options() {
    return "print_stacktrace=1";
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
#if defined(__SANITIZE_ADDRESS__)
    // Leaks are checked here, while the media engine's threads still idle: at
    // exit they are being torn down under the checker, which then crashes now
    // and again. Whatever the application object still owns is reachable and
    // not a leak.
    const int leaked = velmora::test::leakCheckSkipped() ? 0 : __lsan_do_recoverable_leak_check();
    std::fflush(nullptr);
    std::_Exit(result != 0 ? result : (leaked != 0 ? 23 : 0));
#else
    return result;
#endif
}
