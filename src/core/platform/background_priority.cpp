#include "core/platform/background_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace velmora {

void lowerThisThreadPriority() {
#if defined(__linux__)
    // On Linux the niceness belongs to the thread named, not to the process.
    constexpr int kBackgroundNiceness = 10;
    const id_t thread = static_cast<id_t>(::gettid());
    if (::getpriority(PRIO_PROCESS, thread) < kBackgroundNiceness)
        ::setpriority(PRIO_PROCESS, thread, kBackgroundNiceness);
#endif
}

}  // namespace velmora
