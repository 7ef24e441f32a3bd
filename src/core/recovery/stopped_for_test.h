#pragma once

namespace velmora {

// Thrown by a test's hook to stand for a process killed at that point: the
// code it passes through cleans nothing up and undoes nothing, so the test can
// run the start-up recovery on what a kill would have left.
struct StoppedForTest {};

}  // namespace velmora
