#include "MemoryReuse.h"

#include <cstdlib> // says whether the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    // Large blocks from the heap rather than from mappings of their own (those are unmapped when
    // freed and every page is mapped anew the next time); the heap itself falls back to mappings
    // when it cannot grow. Up to 1 GB of free memory at its top stays in the process: the
    // buffers of a 64 MB log and its memo.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}
