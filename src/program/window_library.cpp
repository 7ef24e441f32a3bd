#include "program/window_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::host {
namespace {

// Matches the entry point that app_start.cpp exports.
constexpr const char* kEntryPoint = "velmora_run_window";
using WindowEntry = int (*)(int, char**);

std::string loaderError() {
    const char* text = dlerror();
    return text ? text : "unknown loader error";
}

// Where the library may lie, relative to the program's own folder: beside it,
// where an install puts the libraries, and where the build tree keeps them.
// The build tells the last two (VELMORA_*_PROGRAM_LIBRARY).
std::vector<std::filesystem::path> candidates() {
    std::error_code error;
    // The real file, so a link to the program (in ~/bin, say) still finds it.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {VELMORA_PROGRAM_LIBRARY_NAME};
    const std::filesystem::path folder = program.parent_path();
    return {
        folder / VELMORA_PROGRAM_LIBRARY_NAME,
        folder / VELMORA_INSTALLED_PROGRAM_LIBRARY,
        folder / VELMORA_BUILT_PROGRAM_LIBRARY,
    };
}

}  // namespace

int runWindowFromLibrary(int argc, char** argv) {
    std::vector<std::string> reasons;
    for (const std::filesystem::path& path : candidates()) {
        if (path.is_absolute() && !std::filesystem::exists(path)) {
            reasons.push_back(path.lexically_normal().string() + ": no such file");
            continue;
        }
        // Bound as when the program linked it: functions on first call, and
        // its symbols visible to what loads later (Qt's plugins).
        void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_GLOBAL);
        if (!library) {
            reasons.push_back(loaderError());
            continue;
        }
        // Never closed: the window's objects and Qt's own clean-up at exit
        // still run code from it.
        auto entry = reinterpret_cast<WindowEntry>(dlsym(library, kEntryPoint));
        if (entry) return entry(argc, argv);
        reasons.push_back(loaderError());
    }
    std::fputs("velmora: cannot open the window: the program library " VELMORA_PROGRAM_LIBRARY_NAME
               " did not load. The commands (velmora --help) work without it.\n",
               stderr);
    for (const std::string& reason : reasons) std::fprintf(stderr, "  %s\n", reason.c_str());
    return 1;
}

}  // namespace velmora::host
