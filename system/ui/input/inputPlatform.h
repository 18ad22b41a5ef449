// What the window system tells the input reader beyond SDL's own events.
#pragma once

union SDL_Event;

// Asks SDL to hand over the window system's raw events (SDL_SYSWMEVENT) where they carry what SDL drops.
void inputPlatformInit();
// Reads the pointer position a raw window-system event carries (window pixels from the top left);
// 0 when the event is none of those.
int inputPlatformPointer(const SDL_Event *event, int *x, int *y);
