/*
 * Caps glibc's malloc at two arenas; elsewhere the function does nothing.
 */
#include "core/platform/memory_allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velmora {

void configureMemoryAllocator() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace velmora
