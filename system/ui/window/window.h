// The application window, the logical 2D screen and the letterboxed screen area.
#pragma once

struct Memory;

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
// Sets the logical 2D screen size.
void setScreenDimensions(int width, int height);
// Returns the logical screen width.
int getScreenWidth();
// Returns the logical screen height.
int getScreenHeight();
// Sets the screen area's aspect ratio to a / b.
void setWindowScreenAreaAspectRatio(double a, double b);
// Returns the screen area's aspect ratio.
double getWindowScreenAreaAspectRatio();
// Returns the screen area's width in pixels.
int windowGetScreenAreaWidth();
// Returns the screen area's height in pixels.
int windowGetScreenAreaHeight();
// Returns the screen area's left offset in pixels.
int windowGetScreenAreaX();
// Returns the screen area's bottom offset in pixels.
int windowGetScreenAreaY();
// Checks the settings, computes the screen area and starts SDL video; -1 on bad settings.
int windowInit();
// Opens the video mode with its OpenGL context; 1, or -1 on failure.
int windowOpen();
// Shuts SDL down.
void windowDeinit();
// Records the frame buffer registry entry rendering goes to, or null for the screen.
void windowSetViewportFbo(Memory *fbo);
// Sets the GL viewport to the frame buffer or the screen area.
void windowUpdateViewport();
// Sets the window caption (up to 255 characters).
void windowSetTitle(const char *title);
// Returns the caption's title as last set.
const char *windowGetTitle();
// Shows "title text" in the caption without changing the title.
void windowSetTitleSuffix(const char *text);
