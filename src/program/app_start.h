#pragma once

#include <functional>

class QMainWindow;

namespace velmora::host {

// Opens the diary's window, or brings the window already open on the same
// data folder to the front and returns 0. Makes its own QApplication.
// beforeShow, when given, is handed the window just before it is first shown
// (the benchmarks size it and watch its first frame).
int runApp(int argc, char** argv, const std::function<void(QMainWindow*)>& beforeShow = {});

}  // namespace velmora::host

// The same, under a plain name the velmora program looks up once it has loaded
// this library (see window_library.cpp).
extern "C" __attribute__((visibility("default"))) int velmora_run_window(int argc, char** argv);
