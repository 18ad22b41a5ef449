// Stop signals: SIGTERM and SIGINT (on Windows the console's Ctrl+C, Ctrl+Break and close) end the
// engine as a quit from the keyboard does, in every phase: start-up, menu, loading, the demo loop and
// the spline editor look at the request and take the usual way out, which saves what tool mode saves.
#pragma once

// What stopped the engine, for its log line.
enum StopSignalKind {
    STOP_SIGNAL_NONE,
    STOP_SIGNAL_INTERRUPT,  // SIGINT, Ctrl+C
    STOP_SIGNAL_TERMINATE,  // SIGTERM
    STOP_SIGNAL_BREAK,      // Ctrl+Break
    STOP_SIGNAL_CLOSE,      // the console window closed
    STOP_SIGNAL_KIND_COUNT
};

// Catches the stop signals from now on; a second one before the engine has ended ends the process at once.
void stopSignalCatch();
// Returns 1 once a stop signal arrived; the first call that sees it logs one line naming it.
int stopSignalReceived();
// Forgets a received signal.
void stopSignalReset();
// Records a stop signal; returns 1 when one had arrived before. For the platform's handler only:
// safe inside a signal handler.
int stopSignalRaise(StopSignalKind kind);
