// The thread CPU clock through GetThreadTimes on Windows (the Linux build has its own file).
// NOTE: Windows counts a thread's kernel and user time in scheduler ticks (usually 15.6 ms), so a
// single span reads either nothing or a whole tick; sums over many frames come out right.
#include "system/timer/threadClock.h"

#include <windows.h>

constexpr double FILETIME_SECONDS = 1e-7;  // a FILETIME counts 100-nanosecond units

// A FILETIME as seconds.
static double fileTimeSeconds(const FILETIME &time)
{
    ULARGE_INTEGER value;
    value.LowPart = time.dwLowDateTime;
    value.HighPart = time.dwHighDateTime;
    return FILETIME_SECONDS * (double)value.QuadPart;
}

double threadClockSeconds()
{
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user)) {
        return 0;
    }
    return fileTimeSeconds(kernel) + fileTimeSeconds(user);
}

double threadClockResolution()
{
    DWORD adjustment = 0, increment = 0;
    BOOL disabled = FALSE;
    if (!GetSystemTimeAdjustment(&adjustment, &increment, &disabled) || increment == 0) {
        return 0;
    }
    return FILETIME_SECONDS * (double)increment;
}
