/*
 * Takes the window through SDL in a fixed order: start video and settle the mode flags, open the
 * mode with its OpenGL context, swap frames, quit. The flags chosen at the start wait in static
 * state until the mode is opened.
 */
#include "system/ui/window/windowSdl.h"

#include <SDL/SDL.h>

#include "system/debug/debug.h"
#include "system/graphics/glImmediate.h"
#include "system/graphics/glState.h"
#include "system/ui/input/inputPlatform.h"

constexpr int KEY_REPEAT_DELAY_MS = 500;
constexpr int KEY_REPEAT_INTERVAL_MS = 30;

static struct {
    Uint32 videoFlags;
    void (*beforeSwap)();  // sees each drawn frame before it is shown, or null
} sdl;

int windowInitSdl(int fullscreen, int hideCursor)
{
    // Assigned afresh, so full screen from an earlier start does not carry over into a windowed
    // one.
    sdl.videoFlags = SDL_OPENGL;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        debugLog(LOG_ERROR, "Couldn't initialize SDL video: %s", SDL_GetError());
        return -1;
    }
    if (fullscreen) {
        sdl.videoFlags |= SDL_FULLSCREEN;
        if (hideCursor) {
            SDL_ShowCursor(SDL_DISABLE);
        }
    }
    SDL_EnableKeyRepeat(KEY_REPEAT_DELAY_MS, KEY_REPEAT_INTERVAL_MS);
    return 0;
}

int windowOpenSdl(int width, int height)
{
    // Depth 0 asks SDL for the display's current bits per pixel.
    if (!SDL_SetVideoMode(width, height, 0, sdl.videoFlags)) {
        debugLog(LOG_ERROR, "Couldn't set video mode %dx%d: %s", width, height, SDL_GetError());
        return -1;
    }
    glStateInit();  // a new context: nothing about its state is known
    glImmediateInit();  // nor any display list of the engine's layer
    inputPlatformInit();
    return 1;
}

void windowSetCaptionSdl(const char *caption)
{
    SDL_WM_SetCaption(caption, nullptr);
}

void windowSetBeforeSwap(void (*beforeSwap)())
{
    sdl.beforeSwap = beforeSwap;
}

void windowSwapBuffers()
{
    if (sdl.beforeSwap) {
        // Must run before the swap, after which the back buffer's contents are undefined.
        sdl.beforeSwap();
    }
    SDL_GL_SwapBuffers();
}

void windowDeinitSdl()
{
    SDL_Quit();
}
