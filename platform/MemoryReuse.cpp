#include "MemoryReuse.h"

#include <climits>
#include <cstdlib> // says whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Free memory at the top of the heap beyond this goes back to the system at once. Everyday
// buffers (a formatted CF-e, an answer) stay for reuse below it; what a large log leaves behind
// is given back when its page has shown it.
constexpr int kTrimThreshold = 32 * 1024 * 1024;
int gKeeping = 0; // KeepFreedMemory objects alive (the user-interface thread only)

} // namespace

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Large blocks from the heap rather than from mappings of their own (those are unmapped when
    // freed and every page is mapped anew the next time); the heap itself falls back to mappings
    // when it cannot grow.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

KeepFreedMemory::KeepFreedMemory()
{
#if defined(__GLIBC__)
    if (gKeeping++ == 0)
        mallopt(M_TRIM_THRESHOLD, INT_MAX); // nothing given back until the end
#endif
}

KeepFreedMemory::~KeepFreedMemory()
{
#if defined(__GLIBC__)
    if (--gKeeping == 0) {
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        releaseFreedMemory();
    }
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // Free pages inside the heap too, not only at its top.
    malloc_trim(0);
#endif
}
