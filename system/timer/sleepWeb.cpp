// Sleeping in the browser: never; the page hands control back to the browser after each frame.
#include "system/timer/sleep.h"

void sleepMilliseconds(unsigned)
{
    // NOTE: a busy wait here would freeze the page; the browser calls the next frame when it is due.
}
