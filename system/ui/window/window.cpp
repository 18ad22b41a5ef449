#include "system/ui/window/window.h"

#include <cstdio>
#include <cstring>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/graphics/screen.h"
#include "system/ui/window/windowSdl.h"

constexpr int TITLE_SIZE = 256;          // bytes: 255 characters of title
constexpr int CAPTION_SIZE = 320;        // bytes: 319 characters of title with suffix
constexpr int ERROR_OWNER_SIZE = 256;    // bytes of an error owner's name (a resolved file path)
constexpr int MAX_ERROR_OWNERS = 32;     // owners with raised flags; more share the demo-wide entry

// The caption's error flags, in the order they follow the title.
static const char *const ERROR_FLAG_NAMES[] = {"JS ERROR", "GLSL ERROR", "OpenGL ERROR"};
static_assert(sizeof(ERROR_FLAG_NAMES) / sizeof(ERROR_FLAG_NAMES[0]) == WINDOW_ERROR_FLAG_COUNT,
              "every error flag has its caption text");

// The error flags one owner raised (bit n: flag n); the owner "" stands for the demo as a whole.
struct ErrorOwner {
    char name[ERROR_OWNER_SIZE];
    unsigned flags;
};

static struct {
    int fullscreen = 0;
    char title[TITLE_SIZE] = "";
    char currentOwner[ERROR_OWNER_SIZE] = "";
    ErrorOwner owners[MAX_ERROR_OWNERS] = {};
    int ownerCount = 0;
    char shown[CAPTION_SIZE] = "";  // the caption as last given to the window system
} window;

void windowReset()
{
    window = {};
    screenReset();
}

void windowSetDimensions(int width, int height)
{
    screenSetWindowSize(width, height);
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
    return screenGetWindowWidth();
}

int windowGetHeight()
{
    return screenGetWindowHeight();
}

int windowInit()
{
    int width = screenGetWindowWidth(), height = screenGetWindowHeight();
    int screenWidth = getScreenWidth(), screenHeight = getScreenHeight();
    double aspectRatio = getWindowScreenAreaAspectRatio();
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0) {
        debugLog(LOG_ERROR, "Invalid window %dx%d or screen %dx%d dimensions", width, height, screenWidth,
                 screenHeight);
        return -1;
    }
    if (!(aspectRatio > 0) || aspectRatio > 1e6) {
        debugLog(LOG_ERROR, "Invalid screen aspect ratio %f", aspectRatio);
        return -1;
    }
    if (aspectRatio < 1.0) {
        debugLog(LOG_WARNING, "Aspect ratio is funky!");
    }
    screenPlaceArea();
    debugLog(LOG_PLAIN, "Window dimensions: %dx%d", width, height);
    debugLog(LOG_PLAIN, "Screen dimensions: %dx%d", screenWidth, screenHeight);
    debugLog(LOG_PLAIN, "Screen aspect: %.2f", aspectRatio);
    debugLog(LOG_PLAIN, "Screen area: x:%d, y:%d, w:%d, h:%d", windowGetScreenAreaX(), windowGetScreenAreaY(),
             windowGetScreenAreaWidth(), windowGetScreenAreaHeight());
    return windowInitSdl(window.fullscreen, !engineToolMode());
}

int windowOpen()
{
    return windowOpenSdl(screenGetWindowWidth(), screenGetWindowHeight());
}

void windowDeinit()
{
    debugLog(LOG_PLAIN, "Deinitializing window");
    windowDeinitSdl();
}

static ErrorOwner *errorOwner(const char *name);

// Gives the flags low modules raised since the last look to the current owner.
static void collectRaisedFlags()
{
    unsigned raised = engineTakeErrorFlags();
    if (raised) {
        errorOwner(window.currentOwner)->flags |= raised;
    }
}

// Returns the flags raised by every owner together.
static unsigned raisedFlags()
{
    collectRaisedFlags();
    unsigned flags = 0;
    for (int i = 0; i < window.ownerCount; i++) {
        flags |= window.owners[i].flags;
    }
    return flags;
}

// Writes the caption: the title, the raised error flags, then the suffix.
static void composeCaption(char caption[CAPTION_SIZE])
{
    snprintf(caption, CAPTION_SIZE, "%s", window.title);
    unsigned flags = raisedFlags();
    for (int flag = 0; flag < WINDOW_ERROR_FLAG_COUNT; flag++) {
        if (flags & (1u << flag)) {
            size_t used = strlen(caption);
            snprintf(caption + used, CAPTION_SIZE - used, "%s%s", used ? " " : "", ERROR_FLAG_NAMES[flag]);
        }
    }
    size_t used = strlen(caption);
    if (engineCaptionSuffix()[0]) {
        snprintf(caption + used, CAPTION_SIZE - used, " %s", engineCaptionSuffix());
    }
}

// Shows the caption as composed now, when it differs from the one shown.
static void showCaption()
{
    char caption[CAPTION_SIZE];
    composeCaption(caption);
    if (strcmp(caption, window.shown) != 0) {
        snprintf(window.shown, sizeof(window.shown), "%s", caption);
        windowSetCaptionSdl(caption);
    }
}

void windowUpdateCaption()
{
    showCaption();
}

void windowSetTitle(const char *title)
{
    snprintf(window.title, sizeof(window.title), "%s", title ? title : "");
    showCaption();
}

const char *windowGetTitle()
{
    return window.title;
}

void windowSetTitleSuffix(const char *text)
{
    engineSetCaptionSuffix(text);
    showCaption();
}

const char *windowGetCaption()
{
    static char caption[CAPTION_SIZE];
    composeCaption(caption);
    return caption;
}

void windowSetErrorOwner(const char *owner)
{
    collectRaisedFlags();
    snprintf(window.currentOwner, sizeof(window.currentOwner), "%s", owner ? owner : "");
}

// Returns the entry of an owner, adding it when new (the demo-wide entry when the table is full).
static ErrorOwner *errorOwner(const char *name)
{
    for (int i = 0; i < window.ownerCount; i++) {
        if (strcmp(window.owners[i].name, name) == 0) {
            return &window.owners[i];
        }
    }
    // NOTE: the last entry is kept for the demo as a whole, which also takes the owners beyond the table.
    if (name[0] && window.ownerCount >= MAX_ERROR_OWNERS - 1) {
        return errorOwner("");
    }
    ErrorOwner *entry = &window.owners[window.ownerCount++];
    snprintf(entry->name, sizeof(entry->name), "%s", name);
    entry->flags = 0;
    return entry;
}

void windowRaiseErrorFlag(int flag)
{
    if (flag < 0 || flag >= WINDOW_ERROR_FLAG_COUNT) {
        return;
    }
    unsigned before = raisedFlags();
    errorOwner(window.currentOwner)->flags |= 1u << flag;
    if (raisedFlags() != before) {
        showCaption();
    }
}

void windowClearErrorFlags(const char *owner)
{
    unsigned before = raisedFlags();
    for (int i = 0; i < window.ownerCount; i++) {
        if (strcmp(window.owners[i].name, owner ? owner : "") == 0) {
            window.owners[i].flags = 0;
        }
    }
    if (raisedFlags() != before) {
        showCaption();
    }
}

void windowClearAllErrorFlags()
{
    unsigned before = raisedFlags();
    engineTakeErrorFlags();
    window.ownerCount = 0;
    if (before) {
        showCaption();
    }
}

int windowHasErrorFlags()
{
    return raisedFlags() != 0;
}
