#pragma once

// Large blocks come from the heap, where memory the program frees can serve its next large text:
// logs of many megabytes pass through several buffers of their size, and on virtual machines
// mapping fresh pages can cost more than the work done on them. Called once, first thing in
// main().
void keepFreedMemoryForReuse();

// While one lives, memory freed at the top of the heap stays in the process for reuse (the
// buffers of one log). When the last one ends, every free page goes back to the system, so a
// large log leaves behind only what the program still shows.
class KeepFreedMemory {
public:
    KeepFreedMemory();
    ~KeepFreedMemory();
    KeepFreedMemory(const KeepFreedMemory&) = delete;
    KeepFreedMemory& operator=(const KeepFreedMemory&) = delete;

    // Gives the heap that the next `bytes` of buffers will take large pages (2 MB) while this
    // lives: page by page, the first write to each page of a fresh buffer costs a fault of
    // microseconds (many more on a virtual machine), and a log of megabytes touches tens of
    // thousands of pages. Nothing is mapped ahead, so a buffer's unused capacity costs no memory.
    // Where the system has no large pages, the pages fault as before.
    void useLargePagesFor(long long bytes) const;
};

// Gives every free page of the heap back to the system now.
void releaseFreedMemory();
