// Entry-point lookup in the browser: the page's GL layer answers by name.
#include "system/extensions/gl/extensions.h"

#include <SDL/SDL.h>

void *openGlGetProcAddress(const char *name)
{
    return SDL_GL_GetProcAddress(name);
}

void openGlBindPlatformEntryPoints()
{
    // NOTE: the page's GL layer exports the multitexture calls itself.
}
