// The texture record: a GL texture with its 2D or 3D placement, and drawTexture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/datatypes/handle.h"

constexpr unsigned MAX_TEXTURE_UNITS = 4;  // texture units bound while drawing

struct TextureVector {
    double x, y, z;
};

struct Texture {
    char *name;  // registry key: for images the resolved path; the kind's name look-up reads it
    uint32_t width, height;              // pixels of the texture image
    uint32_t customWidth, customHeight;  // size drawn at
    int centerAlignment;                 // 0 none, 1 both axes, 2 horizontal, 3 vertical (2D only)
    uint32_t id;                         // GL texture
    int canvasWidth, canvasHeight;       // 2D canvas the texture is placed on
    TextureVector position;              // 2D: lower-left corner on the canvas; 3D: centre
    TextureVector pivot;                 // offset of the rotation centre from the quad's centre
    TextureVector scale;                 // x and y used
    TextureVector rotationAxis;          // only the sign and zero-ness of each factor matter
    TextureVector rotation;              // degrees about x, y, z
    double uMin, vMin, uMax, vMax;       // texture coordinates of the lower-left and upper-right corners
    int perspective3d;                   // 0 the 2D canvas, else the 3D scene
    unsigned blendSrc, blendDst;         // GL blend factors while drawing
    uint32_t unitTextures[MAX_TEXTURE_UNITS];  // GL textures bound to units 0..3 while drawing, 0 none
    int released;  // the GL texture and name were released before the registry freed the record
    Handle handle;  // what scripts hold; ends when the texture is released
};

// Allocates and registers a texture with its initial placement (used by the texture creators).
Texture *textureInit();
// Releases the texture's name and GL texture and marks it released; the registry frees the record.
void textureDeinit(Texture *texture);
// Returns 1 when texture is a texture record that has not been released.
int textureIsLive(const Texture *texture);
// Registers a texture record with its handle, allocating one when null.
// The texture kind (registered at start-up).
extern const Kind TEXTURE_KIND;
Texture *memoryAllocateTexture(Texture *texture);
// Returns the oldest live texture registered under name, or null.
Texture *getTextureFromMemory(const char *name);
// Puts blending, size, alignment, position, pivot, scale and rotation back to their defaults.
void setTextureDefaults(Texture *texture);
// Draws on the 2D canvas (0) or in the 3D scene (nonzero); set it before position, pivot and rotation.
void setTexturePerspective3d(Texture *texture, int perspective3d);
// Sets the blend factors used while drawing.
void setTextureBlendFunc(Texture *texture, unsigned src, unsigned dst);
// Sets the drawn size; a zero keeps that axis at the image size.
void setCustomDimensionToTexture(Texture *texture, int width, int height);
// Draws at the logical screen size.
void setTextureSizeToScreenSize(Texture *texture);
// Sets the size of the 2D canvas the texture is placed on.
void setTextureCanvasDimensions(Texture *texture, int width, int height);
// Sets the texture coordinates of the lower-left and upper-right corners.
void setTextureUvDimensions(Texture *texture, double uMin, double vMin, double uMax, double vMax);
// Sets the 2D centring: 0 none, 1 both axes, 2 horizontal, 3 vertical.
void setTextureCenterAlignment(Texture *texture, int alignment);
// Sets the position (z kept 0 in 2D).
void setTexturePosition(Texture *texture, double x, double y, double z);
// Sets the pivot (z kept 0 in 2D).
void setTexturePivot(Texture *texture, double x, double y, double z);
// Sets the size factors.
void setTextureScale(Texture *texture, double x, double y);
// Sets the angles in degrees and the axis factors (only about z in 2D).
void setTextureRotation(Texture *texture, double angleX, double angleY, double angleZ, double axisX, double axisY,
                        double axisZ);
// Binds textureDst's GL texture on unit unitIndex while texture is drawn.
void setTextureUnitTexture(Texture *texture, unsigned unitIndex, const Texture *textureDst);
// Draws the texture as one quad on its 2D canvas or in the 3D scene; the canvas, blending and
// binding it declares stay in place for the next draw (glStateSettle puts them back).
void drawTexture(const Texture *texture);
// Many quads of one texture: per quad a position, and optionally a drawn size, an angle and a colour.
struct TextureBatch {
    int count;               // quads
    const float *positions;  // x, y, z per quad: where drawTexture would take the texture's position
    const float *sizes;      // width, height per quad in place of the drawn size; null: the texture's own
    const float *angles;     // degrees about z per quad, turned as setTextureRotation with axis (0, 0, 1); null: none
    const float *colours;    // r, g, b, a per quad; null: the current colour
};
constexpr int TEXTURE_BATCH_CHUNK = 4096;  // quads sent to GL at once (bounds the vertex scratch)

// Draws quads from client arrays: per corner a position (x, y, z), a texture coordinate (u, v) and,
// when colours is not null, a colour (r, g, b, a); the caller's client arrays, buffer binding and
// current colour come back as they were. The caller declared the state the quads draw with.
void textureDrawQuads(const float *positions, const float *texels, const float *colours, int quads);
// Draws each quad of a batch as drawTexture would draw the texture placed there (its pivot, scale,
// centring, texture coordinates, blending and canvas apply), through vertex arrays.
void drawTextureBatch(const Texture *texture, const TextureBatch *batch);
