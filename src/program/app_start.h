#pragma once

namespace velmora::host {

// Opens the diary's window, or brings the window already open on the same
// data folder to the front and returns 0. Makes its own QApplication.
int runApp(int argc, char** argv);

}  // namespace velmora::host
