// The screen the demo draws into: the logical 2D screen, the letterboxed screen area inside the
// window and the viewport that follows a frame buffer or that area. The window module passes its
// size down here at start-up, so graphics reads the screen without calling the window.
#pragma once

constexpr int SCREEN_DEFAULT_WIDTH = 1280;  // pixels, of the window and the logical screen
constexpr int SCREEN_DEFAULT_HEIGHT = 720;  // pixels

// Puts every screen value back to its default (1280x720 window and screen, 16:9).
void screenReset();
// Takes the window's size in pixels (from windowSetDimensions).
void screenSetWindowSize(int width, int height);
// Returns the window's width in pixels.
int screenGetWindowWidth();
// Returns the window's height in pixels.
int screenGetWindowHeight();
// Centres the screen area in the window (at window start-up).
void screenPlaceArea();
// Sets the logical 2D screen size.
void setScreenDimensions(int width, int height);
// Returns the logical screen width.
int getScreenWidth();
// Returns the logical screen height.
int getScreenHeight();
// Sets the screen area's aspect ratio to a / b (refused with a log line unless positive and finite).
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
// Records the size of the frame buffer rendering goes to (its lower-left corner is the origin), or
// 0 x 0 for the screen area.
void windowSetViewportSize(int width, int height);
// Sets the GL viewport to the frame buffer or the screen area.
void windowUpdateViewport();
