// The application window, the logical 2D screen and the letterboxed screen area.
#pragma once

#include "system/debug/engineState.h"  // the caption's error flags (WINDOW_ERROR_*) and suffix
#include "system/graphics/screen.h"       // the logical screen and the screen area, which the window sets

// Resets every window setting to its default (1280x720, 16:9, windowed).
void windowReset();
// Sets the window size in pixels.
void windowSetDimensions(int width, int height);
// Requests full screen (1) or a window (0).
void windowSetFullscreen(int flag);
// Returns 1 when full screen was requested.
int windowIsFullscreen();
// Returns the window width in pixels.
int windowGetWidth();
// Returns the window height in pixels.
int windowGetHeight();
// Checks the settings, computes the screen area and starts SDL video; -1 on bad settings.
int windowInit();
// Opens the video mode with its OpenGL context; 1, or -1 on failure.
int windowOpen();
// Shuts SDL down.
void windowDeinit();
// Sets the demo's title, which the caption shows first (up to 255 characters).
void windowSetTitle(const char *title);
// Returns the caption's title as last set.
const char *windowGetTitle();
// Sets the text the caption shows after the title and the error flags.
void windowSetTitleSuffix(const char *text);
// Shows the caption again when the error flags or the suffix low modules set have changed (once a frame).
void windowUpdateCaption();
// Returns the caption as shown: "title FLAGS suffix".
const char *windowGetCaption();
// Names what the flags raised from now on belong to, a file or effect ("" or null: the demo as a whole).
void windowSetErrorOwner(const char *owner);
// Raises an error flag (WINDOW_ERROR_*) for the current owner.
void windowRaiseErrorFlag(int flag);
// Lowers the flags an owner raised (when it reloaded without error).
void windowClearErrorFlags(const char *owner);
// Lowers every flag (the demo was rebuilt).
void windowClearAllErrorFlags();
// Returns 1 while any error flag is raised.
int windowHasErrorFlags();
