#include "core/platform/background_priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace velmora {
namespace {

int niceOfThisThread() {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

// The painting thread must keep its share: only the thread that asks is
// lowered, and what it starts afterwards runs as low as it does.
TEST(BackgroundPriority, LowersOnlyTheCallingThreadAndWhatItStartsAfter) {
    const int before = niceOfThisThread();
    int worker = before;
    int started = before;
    std::thread([&] {
        lowerThisThreadPriority();
        worker = niceOfThisThread();
        std::thread([&] { started = niceOfThisThread(); }).join();
        lowerThisThreadPriority();  // again: no change, no failure
        EXPECT_EQ(niceOfThisThread(), worker);
    }).join();
    EXPECT_GT(worker, before);
    EXPECT_EQ(started, worker);
    EXPECT_EQ(niceOfThisThread(), before);
}

}  // namespace
}  // namespace velmora
