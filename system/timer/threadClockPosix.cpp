// The thread CPU clock through POSIX's per-thread clock (the Windows build has its own file).
#include "system/timer/threadClock.h"

#include <time.h>

double threadClockSeconds()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return 0;
    }
    return (double)now.tv_sec + 1e-9 * (double)now.tv_nsec;
}

double threadClockResolution()
{
    timespec tick{};
    if (clock_getres(CLOCK_THREAD_CPUTIME_ID, &tick) != 0) {
        return 0;
    }
    return (double)tick.tv_sec + 1e-9 * (double)tick.tv_nsec;
}
