#include "platform/ProcessGuard.h"

#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>

void ProcessGuard::keepMemoryPrivate()
{
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

void ProcessGuard::eraseEnvironmentVariable(const char* name)
{
    // The value as the process received it lies in the block /proc/PID/environ shows: wipe it
    // there before the entry goes.
    if (char* value = std::getenv(name))
        std::memset(value, 0, std::strlen(value));
    ::unsetenv(name);
}
