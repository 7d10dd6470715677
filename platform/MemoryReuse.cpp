#include "MemoryReuse.h"

#include <cstdlib> // says whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// The C library's own threshold: free memory at the top of the heap beyond it is given back.
constexpr int kDefaultTrimThreshold = 128 * 1024;
int gKeeping = 0; // KeepFreedMemory objects alive (the user-interface thread only)

} // namespace

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Large blocks from the heap rather than from mappings of their own (those are unmapped when
    // freed and every page is mapped anew the next time); the heap itself falls back to mappings
    // when it cannot grow. Setting this also fixes the trim threshold at its default, so free
    // memory at the top of the heap goes back to the system, except where a KeepFreedMemory
    // keeps it.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
#endif
}

KeepFreedMemory::KeepFreedMemory()
{
#if defined(__GLIBC__)
    if (gKeeping++ == 0)
        mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

KeepFreedMemory::~KeepFreedMemory()
{
#if defined(__GLIBC__)
    if (--gKeeping == 0) {
        mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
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
