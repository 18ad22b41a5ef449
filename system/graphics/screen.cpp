/*
 * Holds the window size, logical screen size, aspect ratio and viewport size in one static record,
 * and derives the largest area of that ratio that fits the window. The area's width and height are
 * computed at each call, but its offsets are stored by screenPlaceArea. Call that again after the
 * window size or the ratio changes, or the offsets stay those of the earlier area.
 */
#include "system/graphics/screen.h"

#include <cmath>

#include <GL/gl.h>

#include "system/debug/debug.h"

constexpr double DEFAULT_ASPECT = 16.0 / 9.0;

static struct {
    int windowWidth = SCREEN_DEFAULT_WIDTH, windowHeight = SCREEN_DEFAULT_HEIGHT;
    int screenWidth = SCREEN_DEFAULT_WIDTH, screenHeight = SCREEN_DEFAULT_HEIGHT;
    double aspectRatio = DEFAULT_ASPECT;
    int screenAreaX = 0, screenAreaY = 0;
    int viewportWidth = 0, viewportHeight = 0;  // of the frame buffer rendered to; 0: the screen area
} screen;

void screenReset()
{
    screen = {};
}

void screenSetWindowSize(int width, int height)
{
    screen.windowWidth = width;
    screen.windowHeight = height;
}

int screenGetWindowWidth()
{
    return screen.windowWidth;
}

int screenGetWindowHeight()
{
    return screen.windowHeight;
}

void screenPlaceArea()
{
    // Half of the left-over height goes below the area: a 1000x800 window at ratio 2 has a
    // 1000x500 area, so the offsets are 150 and 0.
    screen.screenAreaY = (int)((float)(screen.windowHeight - windowGetScreenAreaHeight()) * 0.5f);
    screen.screenAreaX = (int)((float)(screen.windowWidth - windowGetScreenAreaWidth()) * 0.5f);
}

void setScreenDimensions(int width, int height)
{
    screen.screenWidth = width;
    screen.screenHeight = height;
}

int getScreenWidth()
{
    return screen.screenWidth;
}

int getScreenHeight()
{
    return screen.screenHeight;
}

void setWindowScreenAreaAspectRatio(double a, double b)
{
    double ratio = a / b;
    // NOTE: the screen area's sizes are computed from the ratio as ints; a ratio that is not a
    // positive finite number would make them undefined, so it is refused.
    if (!(ratio > 0) || !std::isfinite(ratio)) {
        debugLog(LOG_ERROR, "Aspect ratio %g:%g refused: both sides must be positive", a, b);
        return;
    }
    screen.aspectRatio = ratio;
}

double getWindowScreenAreaAspectRatio()
{
    return screen.aspectRatio;
}

int windowGetScreenAreaWidth()
{
    // The width that the full window height would need; a narrower window limits the area instead,
    // and then the height shrinks.
    double fitted = screen.windowHeight * screen.aspectRatio;
    return (int)(screen.windowWidth < fitted ? screen.windowWidth : fitted);
}

int windowGetScreenAreaHeight()
{
    double fitted = screen.windowWidth / screen.aspectRatio;
    return (int)(screen.windowHeight < fitted ? screen.windowHeight : fitted);
}

int windowGetScreenAreaX()
{
    return screen.screenAreaX;
}

int windowGetScreenAreaY()
{
    return screen.screenAreaY;
}

void windowSetViewportSize(int width, int height)
{
    screen.viewportWidth = width;
    screen.viewportHeight = height;
}

void windowUpdateViewport()
{
    // Both sizes must be positive, so a single 0 also selects the screen area.
    if (screen.viewportWidth > 0 && screen.viewportHeight > 0) {
        glViewport(0, 0, screen.viewportWidth, screen.viewportHeight);
        return;
    }
    glViewport(screen.screenAreaX, screen.screenAreaY, windowGetScreenAreaWidth(), windowGetScreenAreaHeight());
}
