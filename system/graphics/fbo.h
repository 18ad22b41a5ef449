// Frame buffer objects: named render targets with colour and depth textures.
#pragma once

#include <cstddef>

struct Texture;

struct Fbo {
    char *name;  // registry key; first field for name look-ups
    unsigned id;
    int width, height;
    Texture *color;
    Texture *depth;
    int released;  // fboDeinit has run
};
static_assert(offsetof(Fbo, name) == 0, "the registry finds frame buffers by their first field");

// Releases the frame buffer and its name; the attachment textures stay with the registry.
void fboDeinit(Fbo *fbo);
