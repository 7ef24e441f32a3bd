#pragma once

#include <QStringList>

namespace velmora::cli {

// True when the words after the program's name ask for a command (or for
// --help or --version) rather than the window. Qt's own options and the files
// or addresses a launcher passes (Exec velmora %U) start the window.
bool isCommandLineInvocation(const QStringList& arguments);

// Runs one command without a window (no display needed) and gives the exit
// status: 0 success, 1 failure, 2 wrong usage. Makes its own QCoreApplication.
int runCommandLine(int argc, char** argv);

}  // namespace velmora::cli
