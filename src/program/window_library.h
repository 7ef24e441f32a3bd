#pragma once

namespace velmora::host {

// Opens the diary's window through the windowed program library, loaded only
// now so that a command never pays for loading the widget and media stack.
// Returns the window's exit status, or 1 (with the loader's reason on standard
// error) when the library cannot be loaded.
int runWindowFromLibrary(int argc, char** argv);

}  // namespace velmora::host
