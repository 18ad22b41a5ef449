// The player: the demo's timeline of scenes and effects, tool mode and refresh.
#pragma once

// Sets tool mode (which also makes the log verbose).
void setToolMode(int on);
// Returns 1 in tool mode.
int isToolMode();
// Declares the effects and scenes and initialises every effect.
void playerInit();
// Draws one frame of the demo loop.
void playerRefresh();
// Takes every effect down and forgets the timeline.
void playerDeinit();
// Draws the next frame even while paused.
void playerForceRedraw();
// Requests a rebuild of the demo from its scripts: 0 shallow, 1 deep.
void playerRequestRefresh(int deep);
// Shows or hides the on-screen message overlay.
void playerSetMessageDisplay(int on);
