#include "MemoryReuse.h"

#include <climits>
#include <cstdlib> // says whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>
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

void KeepFreedMemory::makeResident(long long bytes) const
{
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
    // Blocks taken as the next large buffers would take them, their pages mapped by the system
    // in one call each, then freed: while a KeepFreedMemory lives nothing is trimmed, so the
    // pages stay for what comes next. Blocks of a few megabytes, not one: the free memory that
    // an earlier log left inside the heap, given back to the system then, is what malloc hands
    // out first, and one block as large as asked for would fit none of it.
    constexpr long long kBlock = 4 << 20;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<void*> blocks;
    for (long long left = bytes; left > 0; left -= kBlock) {
        const auto size = static_cast<size_t>(left < kBlock ? left : kBlock);
        void* block = std::malloc(size);
        if (!block)
            break;
        blocks.push_back(block);
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
        // A kernel older than 5.14 refuses the advice: the pages then fault one by one, as before.
        if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0)
            break;
    }
    for (void* block : blocks)
        std::free(block);
#else
    (void)bytes;
#endif
}

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    // Free pages inside the heap too, not only at its top.
    malloc_trim(0);
#endif
}
