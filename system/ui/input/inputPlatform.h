// What the window system tells the input reader beyond SDL's own events.
#pragma once

union SDL_Event;

// Forgets what the window system told before (called when the video mode opens).
void inputPlatformInit();
// Looks at the window system's pending events before SDL takes them; called once per input read,
// right before SDL's events are polled.
void inputPlatformPeek();
// Gives the position (window pixels from the top left) where the button of an SDL button event went
// down or up; 0 when it is not known.
int inputPlatformButtonPosition(const SDL_Event *event, int *x, int *y);
