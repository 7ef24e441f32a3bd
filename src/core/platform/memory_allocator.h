#pragma once

namespace velmora {

// Settles how the C library's allocator keeps memory; called first thing in
// main, before any thread starts. By default every thread that allocates may
// get an arena of its own, and what a picture decoder frees in one is seldom
// reused by another: with many short-lived pool threads the program held
// twice the memory it used. Two arenas (the main thread's and one shared by
// the workers) keep it close to what is in use.
void configureMemoryAllocator();

}  // namespace velmora
