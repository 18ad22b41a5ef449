// The texture record: a GL texture with its 2D or 3D placement.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MAX_TEXTURE_UNITS = 4;  // extra texture units bound while drawing

struct TextureVector {
    double x, y, z;
};

struct Texture {
    char *name;  // registry key: for images the resolved path; first field for name look-ups
    uint32_t width, height;
    uint32_t customWidth, customHeight;
    int centerAlignment;
    uint32_t id;
    int canvasWidth, canvasHeight;
    TextureVector position, pivot, scale, rotationAxis, rotation;
    double uMin, vMin, uMax, vMax;
    int perspective3d;
    unsigned blendSrc, blendDst;
    uint32_t unitTextures[MAX_TEXTURE_UNITS];
    int released;  // the GL texture and name were released before the registry freed the record
};
static_assert(offsetof(Texture, name) == 0, "the registry finds textures by their first field");

// Releases the texture's name and GL texture; the registry frees the record.
void textureDeinit(Texture *texture);
