// Stop signals with POSIX signal handlers; the Windows build has its own file.
#include "system/timer/stopSignal.h"

#include <csignal>

// Records the signal; a second one takes the signal's own way out.
static void handleStopSignal(int number)
{
    if (stopSignalRaise(number == SIGTERM ? STOP_SIGNAL_TERMINATE : STOP_SIGNAL_INTERRUPT)) {
        signal(number, SIG_DFL);
        raise(number);
    }
}

void stopSignalCatch()
{
    // NOTE: installed before the video starts, so that SDL keeps these handlers instead of its own;
    // SA_RESTART keeps file and socket calls in progress from failing half way.
    struct sigaction action = {};
    action.sa_handler = handleStopSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
