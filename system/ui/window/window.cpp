#include "system/ui/window/window.h"

#include <cmath>
#include <cstdio>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/fbo.h"
#include "system/player/player.h"
#include "system/ui/window/windowSdl.h"

constexpr int TITLE_SIZE = 256;          // bytes: 255 characters of title
constexpr int CAPTION_SIZE = 320;        // bytes: 319 characters of title with suffix
constexpr int DEFAULT_WIDTH = 1280;      // pixels
constexpr int DEFAULT_HEIGHT = 720;      // pixels
constexpr double DEFAULT_ASPECT = 16.0 / 9.0;

static struct {
    int windowWidth = DEFAULT_WIDTH, windowHeight = DEFAULT_HEIGHT;
    int screenWidth = DEFAULT_WIDTH, screenHeight = DEFAULT_HEIGHT;
    double aspectRatio = DEFAULT_ASPECT;
    int screenAreaX = 0, screenAreaY = 0;
    int fullscreen = 0;
    Memory *viewportFbo = nullptr;
    char title[TITLE_SIZE] = "";
} window;

void windowReset()
{
    window = {};
}

void windowSetDimensions(int width, int height)
{
    window.windowWidth = width;
    window.windowHeight = height;
}

void windowSetFullscreen(int flag)
{
    window.fullscreen = flag;
}

int windowIsFullscreen()
{
    return window.fullscreen;
}

int windowGetWidth()
{
    return window.windowWidth;
}

int windowGetHeight()
{
    return window.windowHeight;
}

void setScreenDimensions(int width, int height)
{
    window.screenWidth = width;
    window.screenHeight = height;
}

int getScreenWidth()
{
    return window.screenWidth;
}

int getScreenHeight()
{
    return window.screenHeight;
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
    window.aspectRatio = ratio;
}

double getWindowScreenAreaAspectRatio()
{
    return window.aspectRatio;
}

int windowGetScreenAreaWidth()
{
    double fitted = window.windowHeight * window.aspectRatio;
    return (int)(window.windowWidth < fitted ? window.windowWidth : fitted);
}

int windowGetScreenAreaHeight()
{
    double fitted = window.windowWidth / window.aspectRatio;
    return (int)(window.windowHeight < fitted ? window.windowHeight : fitted);
}

int windowGetScreenAreaX()
{
    return window.screenAreaX;
}

int windowGetScreenAreaY()
{
    return window.screenAreaY;
}

int windowInit()
{
    if (window.windowWidth <= 0 || window.windowHeight <= 0 || window.screenWidth <= 0 ||
        window.screenHeight <= 0) {
        debugLog(LOG_ERROR, "Invalid window %dx%d or screen %dx%d dimensions", window.windowWidth,
                 window.windowHeight, window.screenWidth, window.screenHeight);
        return -1;
    }
    if (!(window.aspectRatio > 0) || window.aspectRatio > 1e6) {
        debugLog(LOG_ERROR, "Invalid screen aspect ratio %f", window.aspectRatio);
        return -1;
    }
    if (window.aspectRatio < 1.0) {
        debugLog(LOG_WARNING, "Aspect ratio is funky!");
    }
    int areaWidth = windowGetScreenAreaWidth();
    int areaHeight = windowGetScreenAreaHeight();
    window.screenAreaY = (int)((float)(window.windowHeight - areaHeight) * 0.5f);
    window.screenAreaX = (int)((float)(window.windowWidth - areaWidth) * 0.5f);
    debugLog(LOG_PLAIN, "Window dimensions: %dx%d", window.windowWidth, window.windowHeight);
    debugLog(LOG_PLAIN, "Screen dimensions: %dx%d", window.screenWidth, window.screenHeight);
    debugLog(LOG_PLAIN, "Screen aspect: %.2f", window.aspectRatio);
    debugLog(LOG_PLAIN, "Screen area: x:%d, y:%d, w:%d, h:%d", window.screenAreaX, window.screenAreaY, areaWidth,
             areaHeight);
    return windowInitSdl(window.fullscreen, !isToolMode());
}

int windowOpen()
{
    return windowOpenSdl(window.windowWidth, window.windowHeight);
}

void windowDeinit()
{
    debugLog(LOG_PLAIN, "Deinitializing window");
    windowDeinitSdl();
}

void windowSetViewportFbo(Memory *fbo)
{
    window.viewportFbo = fbo;
}

void windowUpdateViewport()
{
    if (window.viewportFbo) {
        Fbo *fbo = (Fbo *)window.viewportFbo->ptr;
        glViewport(0, 0, fboGetWidth(fbo), fboGetHeight(fbo));
        return;
    }
    glViewport(window.screenAreaX, window.screenAreaY, windowGetScreenAreaWidth(), windowGetScreenAreaHeight());
}

void windowSetTitle(const char *title)
{
    snprintf(window.title, sizeof(window.title), "%s", title ? title : "");
    windowSetCaptionSdl(window.title);
}

const char *windowGetTitle()
{
    return window.title;
}

void windowSetTitleSuffix(const char *text)
{
    char caption[CAPTION_SIZE];
    snprintf(caption, sizeof(caption), "%s %s", window.title, text ? text : "");
    windowSetCaptionSdl(caption);
}
