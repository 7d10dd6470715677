#include "platform/MemoryReuse.h"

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

#if defined(__GLIBC__)
struct Range {
    uintptr_t begin;
    size_t size;
};
// Heap given large pages while a KeepFreedMemory lives (the user-interface thread only).
std::vector<Range> gLargePageRanges;
#endif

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
#if defined(MADV_NOHUGEPAGE)
        // The heap goes back to small pages before its free memory goes back to the system:
        // left with large pages, the system's background merging could fill a free range of
        // 2 MB around the one page still in use, and memory given back would come back.
        for (const Range& range : gLargePageRanges)
            madvise(reinterpret_cast<void*>(range.begin), range.size, MADV_NOHUGEPAGE);
#endif
        gLargePageRanges.clear();
        gLargePageRanges.shrink_to_fit();
        releaseFreedMemory();
    }
#endif
}

void KeepFreedMemory::useLargePagesFor(long long bytes) const
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    // The heap that the next large buffers will take, found by taking it as they would, in
    // blocks: a free range that an earlier log left inside the heap is what malloc hands out
    // first, and one block as large as asked for would fit none of it. Each block's header is
    // written before the advice, which leaves its 2 MB on small pages: blocks of 32 MB lose one
    // range in sixteen. Nothing else is written: unlike mapping the pages ahead, the unused
    // capacity of the buffers that land there stays out of memory.
    constexpr long long kBlock = 32 << 20;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<void*> blocks;
    for (long long left = bytes; left > 0; left -= kBlock) {
        const auto size = static_cast<size_t>(left < kBlock ? left : kBlock);
        void* block = std::malloc(size);
        if (!block)
            break;
        blocks.push_back(block);
        // Rounded outwards, so that neighbouring blocks make one range: large pages need ranges
        // of 2 MB aligned on 2 MB.
        const uintptr_t begin = reinterpret_cast<uintptr_t>(block) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size + page - 1) & ~(page - 1);
        // Refused where the system has no large pages: the pages then fault one by one, as before.
        if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0)
            break;
        gLargePageRanges.push_back({begin, end - begin});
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
