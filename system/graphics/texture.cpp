#include "system/graphics/texture.h"

#include <cstdlib>

#include <GL/gl.h>

#include "system/debug/debug.h"

void textureDeinit(Texture *texture)
{
    if (!texture || texture->released) {
        return;
    }
    if (texture->name) {
        debugLog(LOG_PLAIN, "Cleaning '%s'", texture->name);
        free(texture->name);
        texture->name = nullptr;
    }
    if (texture->id) {
        glDeleteTextures(1, &texture->id);
        texture->id = 0;
    }
    texture->released = 1;
}
