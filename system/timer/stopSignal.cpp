/*
 * Carries a stop request from a platform handler to the code that polls for it. The handler's side
 * just stores the kind, because logging is not safe inside a signal handler; the polling side
 * writes the line later, once until a reset.
 */
#include "system/timer/stopSignal.h"

#include <csignal>

#include "system/debug/debug.h"

static const char *const KIND_NAMES[] = {"", "SIGINT", "SIGTERM", "Ctrl+Break", "console close"};
static_assert(sizeof(KIND_NAMES) / sizeof(KIND_NAMES[0]) == STOP_SIGNAL_KIND_COUNT, "every stop signal has a name");

static struct {
    volatile sig_atomic_t kind;  // set by the handler, StopSignalKind
    int logged;                  // the line naming the signal is out
} stop;

int stopSignalRaise(StopSignalKind kind)
{
    int before = stop.kind != STOP_SIGNAL_NONE;
    stop.kind = kind;
    return before;
}

int stopSignalReceived()
{
    // One copy, so a second signal arriving meanwhile can't change the kind between the test and
    // the name.
    int kind = stop.kind;
    if (kind == STOP_SIGNAL_NONE) {
        return 0;
    }
    if (!stop.logged) {
        stop.logged = 1;
        debugLog(LOG_PLAIN, "Stop signal %s received: the engine ends",
                 kind > 0 && kind < STOP_SIGNAL_KIND_COUNT ? KIND_NAMES[kind] : "?");
    }
    return 1;
}

void stopSignalReset()
{
    stop.kind = STOP_SIGNAL_NONE;
    stop.logged = 0;
}
