#pragma once

// What a process that holds a secret does to keep it: no core file, no reading of its memory
// by another process of the same user (ptrace, /proc/PID/mem). Lasts until the process ends.
namespace ProcessGuard {
void keepMemoryPrivate();
// Removes the variable and wipes its value where the process started with it, so that neither a
// child, the library nor /proc/PID/environ finds it afterwards.
void eraseEnvironmentVariable(const char* name);
} // namespace ProcessGuard
