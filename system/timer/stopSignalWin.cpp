// Stop signals through the console control handler on Windows (the Linux build has its own file).
#include "system/timer/stopSignal.h"

#include <windows.h>

// Records the console's event; a second one is left to the default handler, which ends the process.
static BOOL WINAPI handleConsoleControl(DWORD event)
{
    StopSignalKind kind = event == CTRL_C_EVENT       ? STOP_SIGNAL_INTERRUPT
                          : event == CTRL_BREAK_EVENT ? STOP_SIGNAL_BREAK
                          : event == CTRL_CLOSE_EVENT ? STOP_SIGNAL_CLOSE
                                                      : STOP_SIGNAL_NONE;
    if (kind == STOP_SIGNAL_NONE) {
        return FALSE;
    }
    if (stopSignalRaise(kind)) {
        return FALSE;
    }
    if (kind == STOP_SIGNAL_CLOSE) {
        // NOTE: the process ends when this handler returns from a close; waiting here gives the main
        // thread the few seconds Windows allows to end the usual way (its exit ends this thread too).
        Sleep(INFINITE);
    }
    return TRUE;
}

void stopSignalCatch()
{
    SetConsoleCtrlHandler(handleConsoleControl, TRUE);
}
