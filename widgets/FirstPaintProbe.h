#pragma once

// A measuring hook for start-up benchmarks, inert unless the environment variable
// BREVANT_FIRST_PAINT_PROBE is set. When set, the first time a top-level window has been painted
// the process prints "first-paint-ns <CLOCK_MONOTONIC nanoseconds>" on stdout and ends at once, so a
// driver that noted the clock before exec can tell the time to the first paint. Call it after
// the QApplication exists.
void installFirstPaintProbe();
