#include "cli/command_line.h"
#include "core/platform/memory_allocator.h"
#include "program/window_library.h"

#include <QStringList>

// A command (list, add, ...) runs windowless and exits; anything else opens
// the diary's window, or hands over to the one already open. The program links
// only the command line and the core, so a command starts without loading the
// widget and media stack; the window comes from a library loaded on demand.
int main(int argc, char* argv[]) {
    velmora::configureMemoryAllocator();
    QStringList words;
    for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    if (velmora::cli::isCommandLineInvocation(words))
        return velmora::cli::runCommandLine(argc, argv);
    return velmora::host::runWindowFromLibrary(argc, argv);
}
