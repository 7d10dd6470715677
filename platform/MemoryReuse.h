#pragma once

// Keeps memory the program frees inside the process for its next large text, instead of handing
// it back to the system at once. Logs of many megabytes pass through several buffers of their
// size; on virtual machines mapping fresh pages can cost more than the work done on them, and
// the cost grew faster than the log. Called once, first thing in main().
void keepFreedMemoryForReuse();
