#pragma once

namespace velmora {

// Lowers the calling thread's share of the processor, for work that nobody
// waits on frame by frame: thumbnails, the first frames of videos. With two
// cores and two decoders busy, a frame of the list otherwise waits behind
// them for whole time slices. Threads started afterwards by this one inherit
// it. A thread cannot raise it again, so use it only on threads that do
// nothing else.
void lowerThisThreadPriority();

}  // namespace velmora
