#include "system/graphics/texture.h"

#include <cstdlib>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/graphics.h"
#include "system/ui/window/window.h"

// The registry's view of textures: released by textureDeinit, found by name.
static void releaseTexture(void *ptr)
{
    textureDeinit((Texture *)ptr);
}

static const char *textureName(const void *ptr)
{
    return ((const Texture *)ptr)->name;
}

static const MemoryType TEXTURE_MEMORY_TYPE = {"texture", releaseTexture, textureName};

Texture *memoryAllocateTexture(Texture *texture)
{
    memoryRegisterType(MEMORY_TYPE_TEXTURE, &TEXTURE_MEMORY_TYPE);
    if (!texture) {
        texture = (Texture *)calloc(1, sizeof(Texture));
        engineAssert(texture);
    }
    texture->handle = handleCreate(HANDLE_KIND_TEXTURE, texture);
    memoryAddToGarbageCollection(MEMORY_TYPE_TEXTURE, texture, nullptr);
    return texture;
}

Texture *getTextureFromMemory(const char *name)
{
    return (Texture *)memoryFindByName(MEMORY_TYPE_TEXTURE, name);
}

Texture *textureInit()
{
    Texture *texture = (Texture *)calloc(1, sizeof(Texture));
    engineAssert(texture);
    texture->canvasWidth = getScreenWidth();
    texture->canvasHeight = getScreenHeight();
    texture->uMax = 1;
    texture->vMax = 1;
    setTextureDefaults(texture);
    return memoryAllocateTexture(texture);
}

void textureDeinit(Texture *texture)
{
    engineAssert(texture);
    if (texture->released) {
        return;
    }
    if (texture->name) {
        debugLog(LOG_PLAIN, "Cleaning '%s'", texture->name);
        free(texture->name);
        texture->name = nullptr;
    }
    glDeleteTextures(1, &texture->id);
    texture->id = 0;
    texture->released = 1;
    handleRelease(texture->handle);
}

int textureIsLive(const Texture *texture)
{
    return texture && !texture->released && handleGet(texture->handle, HANDLE_KIND_TEXTURE) == texture;
}

void setTextureDefaults(Texture *texture)
{
    engineAssert(texture != nullptr);
    setTextureBlendFunc(texture, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setCustomDimensionToTexture(texture, 0, 0);
    texture->centerAlignment = 0;
    setTexturePosition(texture, 0, 0, 0);
    setTexturePivot(texture, 0, 0, 0);
    setTextureScale(texture, 1, 1);
    setTextureRotation(texture, 0, 0, 0, 0, 0, 0);
}

void setTexturePerspective3d(Texture *texture, int perspective3d)
{
    engineAssert(texture != nullptr);
    texture->perspective3d = perspective3d;
}

void setTextureBlendFunc(Texture *texture, unsigned src, unsigned dst)
{
    engineAssert(texture != nullptr);
    texture->blendSrc = src;
    texture->blendDst = dst;
}

void setCustomDimensionToTexture(Texture *texture, int width, int height)
{
    engineAssert(texture != nullptr);
    texture->customWidth = width ? (uint32_t)width : texture->width;
    texture->customHeight = height ? (uint32_t)height : texture->height;
}

void setTextureSizeToScreenSize(Texture *texture)
{
    setCustomDimensionToTexture(texture, getScreenWidth(), getScreenHeight());
}

void setTextureCanvasDimensions(Texture *texture, int width, int height)
{
    engineAssert(texture != nullptr);
    texture->canvasWidth = width;
    texture->canvasHeight = height;
}

void setTextureUvDimensions(Texture *texture, double uMin, double vMin, double uMax, double vMax)
{
    engineAssert(texture != nullptr);
    texture->uMin = uMin;
    texture->vMin = vMin;
    texture->uMax = uMax;
    texture->vMax = vMax;
}

void setTextureCenterAlignment(Texture *texture, int alignment)
{
    engineAssert(texture != nullptr);
    texture->centerAlignment = alignment;
}

void setTexturePosition(Texture *texture, double x, double y, double z)
{
    engineAssert(texture != nullptr);
    texture->position = {x, y, texture->perspective3d ? z : 0};
}

void setTexturePivot(Texture *texture, double x, double y, double z)
{
    engineAssert(texture != nullptr);
    texture->pivot = {x, y, texture->perspective3d ? z : 0};
}

void setTextureScale(Texture *texture, double x, double y)
{
    engineAssert(texture != nullptr);
    texture->scale = {x, y, texture->scale.z};
}

void setTextureRotation(Texture *texture, double angleX, double angleY, double angleZ, double axisX, double axisY,
                        double axisZ)
{
    engineAssert(texture != nullptr);
    int flat = !texture->perspective3d;
    texture->rotation = {flat ? 0 : angleX, flat ? 0 : angleY, angleZ};
    texture->rotationAxis = {flat ? 0 : axisX, flat ? 0 : axisY, axisZ};
}

void setTextureUnitTexture(Texture *texture, unsigned unitIndex, const Texture *textureDst)
{
    engineAssert(texture != nullptr);
    engineAssert(textureDst != nullptr);
    engineAssert(unitIndex < MAX_TEXTURE_UNITS);
    texture->unitTextures[unitIndex] = textureDst->id;
}

// Enables and binds every unit that has a texture, unit 0 last so that it stays active.
static void bindUnits(const Texture *texture)
{
    for (int unit = MAX_TEXTURE_UNITS - 1; unit >= 0; unit--) {
        if (texture->unitTextures[unit]) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture->unitTextures[unit]);
        }
    }
}

// Unbinds and disables every unit that bindUnits bound.
static void unbindUnits(const Texture *texture)
{
    for (int unit = MAX_TEXTURE_UNITS - 1; unit >= 0; unit--) {
        if (texture->unitTextures[unit]) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisable(GL_TEXTURE_2D);
        }
    }
}

// The quad's size and lower-left corner, on the canvas or in the scene.
struct QuadPlacement {
    double w, h, x0, y0;
};

// Places the quad: canvas units with optional centring in 2D, world units around the position in 3D.
static QuadPlacement placeQuad(const Texture *texture)
{
    QuadPlacement quad;
    if (!texture->perspective3d) {
        quad.w = texture->customWidth * texture->scale.x;
        quad.h = texture->customHeight * texture->scale.y;
        quad.x0 = texture->position.x;
        quad.y0 = texture->position.y;
        int alignment = texture->centerAlignment;
        if (alignment == 1 || alignment == 2) {
            quad.x0 += texture->canvasWidth / 2.0 - quad.w / 2;
        }
        if (alignment == 1 || alignment == 3) {
            quad.y0 += texture->canvasHeight / 2.0 - quad.h / 2;
        }
        return quad;
    }
    quad.h = texture->scale.y;
    quad.w = (texture->customWidth * texture->scale.x) / (texture->customHeight * texture->scale.y) * texture->scale.x;
    quad.x0 = texture->position.x - quad.w / 2;
    quad.y0 = texture->position.y - quad.h / 2;
    return quad;
}

void drawTexture(const Texture *texture)
{
    engineAssert(texture != nullptr);
    glBlendFunc(texture->blendSrc, texture->blendDst);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    bindUnits(texture);
    if (!texture->perspective3d) {
        perspective2dBegin(texture->canvasWidth, texture->canvasHeight);
    }
    QuadPlacement quad = placeQuad(texture);
    double gx = texture->pivot.x - quad.w / 2, gy = texture->pivot.y - quad.h / 2, gz = texture->pivot.z;
    glPushMatrix();
    glTranslated(quad.x0 - gx, quad.y0 - gy, texture->position.z - gz);
    // NOTE: a zero axis factor makes a zero rotation axis, which turns nothing; such a rotation is skipped.
    if (texture->rotationAxis.x != 0) {
        glRotated(texture->rotation.x, -texture->rotationAxis.x, 0, 0);
    }
    if (texture->rotationAxis.y != 0) {
        glRotated(texture->rotation.y, 0, -texture->rotationAxis.y, 0);
    }
    if (texture->rotationAxis.z != 0) {
        glRotated(texture->rotation.z, 0, 0, -texture->rotationAxis.z);
    }
    float uMin = (float)texture->uMin, vMin = (float)texture->vMin;
    float uMax = (float)texture->uMax, vMax = (float)texture->vMax;
    glBegin(GL_QUADS);
    glMultiTexCoord2f(GL_TEXTURE0, uMax, vMax);
    glVertex3d(gx + quad.w, gy + quad.h, gz);
    glMultiTexCoord2f(GL_TEXTURE0, uMin, vMax);
    glVertex3d(gx, gy + quad.h, gz);
    glMultiTexCoord2f(GL_TEXTURE0, uMin, vMin);
    glVertex3d(gx, gy, gz);
    glMultiTexCoord2f(GL_TEXTURE0, uMax, vMin);
    glVertex3d(gx + quad.w, gy, gz);
    glEnd();
    glPopMatrix();
    if (!texture->perspective3d) {
        perspective2dEnd();
    }
    unbindUnits(texture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}
