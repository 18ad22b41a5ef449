// Giving the processor back while the engine waits. The desktop sleeps; the browser's page must
// return to the browser between frames instead (the browser paces them), so there a sleep does nothing.
#pragma once

// Sleeps ms milliseconds on the desktop; returns at once in the browser.
void sleepMilliseconds(unsigned ms);
