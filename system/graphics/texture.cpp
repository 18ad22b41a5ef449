#include "system/graphics/texture.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/glImmediate.h"
#include "system/graphics/glState.h"
#include "system/graphics/object/vbo.h"
#include "system/graphics/screen.h"
#include "system/io/assetWatch.h"

// The texture kind: released by textureDeinit, found by its name (so kept over a shallow refresh).
const Kind TEXTURE_KIND = {
    KIND_TEXTURE, "texture", kindRelease<Texture, textureDeinit>,
    kindNameField<Texture, &Texture::name>, offsetof(Texture, handle), 2,  // place in the release order
};

Texture *memoryAllocateTexture(Texture *texture)
{
    return (Texture *)memoryAllocateRecord(KIND_TEXTURE, texture, sizeof(Texture));
}

Texture *getTextureFromMemory(const char *name)
{
    return (Texture *)memoryFindByName(KIND_TEXTURE, name);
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
    assetWatchForget(texture);
    glDeleteTextures(1, &texture->id);
    texture->id = 0;
    texture->released = 1;
    handleRelease(texture->handle);
}

int textureIsLive(const Texture *texture)
{
    return texture && !texture->released && handleGet(texture->handle, KIND_TEXTURE) == texture;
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

// Returns 1 when the texture uses an extra unit besides its own on unit 0.
static int usesExtraUnits(const Texture *texture)
{
    for (unsigned unit = 1; unit < MAX_TEXTURE_UNITS; unit++) {
        if (texture->unitTextures[unit]) {
            return 1;
        }
    }
    return 0;
}

// Enables and binds every unit that has a texture, unit 0 last so that it stays active.
static void bindUnits(const Texture *texture)
{
    for (int unit = MAX_TEXTURE_UNITS - 1; unit >= 0; unit--) {
        if (texture->unitTextures[unit]) {
            glStateActiveTexture(unit);
            glStateEnable(GL_TEXTURE_2D, 1);
            glStateBindTexture(texture->unitTextures[unit]);
        }
    }
}

// Unbinds and disables every unit that bindUnits bound.
static void unbindUnits(const uint32_t *unitTextures)
{
    for (int unit = MAX_TEXTURE_UNITS - 1; unit >= 0; unit--) {
        if (unitTextures[unit]) {
            glStateActiveTexture(unit);
            glStateBindTexture(0);
            glStateEnable(GL_TEXTURE_2D, 0);
        }
    }
}

// The quad's size and lower-left corner, on the canvas or in the scene.
struct QuadPlacement {
    double w, h, x0, y0;
};

// Places a quad of the given drawn size at a position: canvas units with optional centring in 2D,
// world units around the position in 3D.
static QuadPlacement placeQuadAt(const Texture *texture, double width, double height, double x, double y)
{
    QuadPlacement quad;
    if (!texture->perspective3d) {
        quad.w = width * texture->scale.x;
        quad.h = height * texture->scale.y;
        quad.x0 = x;
        quad.y0 = y;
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
    quad.w = (width * texture->scale.x) / (height * texture->scale.y) * texture->scale.x;
    quad.x0 = x - quad.w / 2;
    quad.y0 = y - quad.h / 2;
    return quad;
}

// Places the quad at the texture's own position and drawn size.
static QuadPlacement placeQuad(const Texture *texture)
{
    return placeQuadAt(texture, texture->customWidth, texture->customHeight, texture->position.x,
                       texture->position.y);
}

// Declares what drawing texture needs: its canvas or the 3D view, blending and its units. The
// layer issues only what differs from the draw before, and leaves it in place for the next one.
static void applyState(const Texture *texture)
{
    if (texture->perspective3d) {
        glStateView3d();
    } else {
        glStateCanvas(texture->canvasWidth, texture->canvasHeight);
    }
    unsigned units = 0;
    for (unsigned unit = 0; unit < MAX_TEXTURE_UNITS; unit++) {
        units |= texture->unitTextures[unit] ? 1u << unit : 0;
    }
    glStateTexturedDraw(texture->blendSrc, texture->blendDst, units);
    bindUnits(texture);
}

// Gives back the extra units of a multitextured draw at once: the next draw may not use them.
static void releaseExtraUnits(const Texture *texture)
{
    if (usesExtraUnits(texture)) {
        unbindUnits(texture->unitTextures);
    }
}

// Sends the quad's four corners, offset by (dx, dy, dz) without touching the matrices.
static void emitQuad(const Texture *texture, double gx, double gy, double gz, double w, double h, double dx,
                     double dy, double dz)
{
    float uMin = (float)texture->uMin, vMin = (float)texture->vMin;
    float uMax = (float)texture->uMax, vMax = (float)texture->vMax;
    glBegin(GL_QUADS);
    glMultiTexCoord2f(GL_TEXTURE0, uMax, vMax);
    glVertex3d(dx + gx + w, dy + gy + h, dz + gz);
    glMultiTexCoord2f(GL_TEXTURE0, uMin, vMax);
    glVertex3d(dx + gx, dy + gy + h, dz + gz);
    glMultiTexCoord2f(GL_TEXTURE0, uMin, vMin);
    glVertex3d(dx + gx, dy + gy, dz + gz);
    glMultiTexCoord2f(GL_TEXTURE0, uMax, vMin);
    glVertex3d(dx + gx + w, dy + gy, dz + gz);
    glEnd();
}

void drawTexture(const Texture *texture)
{
    engineAssert(texture != nullptr);
    applyState(texture);
    QuadPlacement quad = placeQuad(texture);
    double gx = texture->pivot.x - quad.w / 2, gy = texture->pivot.y - quad.h / 2, gz = texture->pivot.z;
    double dx = quad.x0 - gx, dy = quad.y0 - gy, dz = texture->position.z - gz;
    const TextureVector &axis = texture->rotationAxis;
    // NOTE: a zero axis factor makes a zero rotation axis, which turns nothing; such a rotation is
    // skipped, and a quad with no rotation at all is moved into place without the matrix stack.
    if (axis.x == 0 && axis.y == 0 && axis.z == 0) {
        emitQuad(texture, gx, gy, gz, quad.w, quad.h, dx, dy, dz);
    } else {
        glPushMatrix();
        glTranslated(dx, dy, dz);
        if (axis.x != 0) {
            glRotated(texture->rotation.x, -axis.x, 0, 0);
        }
        if (axis.y != 0) {
            glRotated(texture->rotation.y, 0, -axis.y, 0);
        }
        if (axis.z != 0) {
            glRotated(texture->rotation.z, 0, 0, -axis.z);
        }
        emitQuad(texture, gx, gy, gz, quad.w, quad.h, 0, 0, 0);
        glPopMatrix();
    }
    releaseExtraUnits(texture);
}

// Where one quad of a batch is drawn: its corners in the order emitQuad sends them.
static void batchCorners(const Texture *texture, const TextureBatch *batch, int i, float corners[4][3])
{
    const float *at = &batch->positions[(size_t)i * 3];
    double width = batch->sizes ? batch->sizes[(size_t)i * 2] : texture->customWidth;
    double height = batch->sizes ? batch->sizes[(size_t)i * 2 + 1] : texture->customHeight;
    QuadPlacement quad = placeQuadAt(texture, width, height, at[0], at[1]);
    double z = texture->perspective3d ? at[2] : 0;
    double gx = texture->pivot.x - quad.w / 2, gy = texture->pivot.y - quad.h / 2, gz = texture->pivot.z;
    double dx = quad.x0 - gx, dy = quad.y0 - gy, dz = z - gz;
    double angle = batch->angles ? batch->angles[i] * (M_PI / 180.0) : 0;
    // NOTE: the turn of glRotated(angle, 0, 0, -1), as drawTexture makes it for an axis of (0, 0, 1).
    double c = 1, s = 0;
    if (angle != 0) {
        sincos(angle, &s, &c);
    }
    const double local[4][2] = {{gx + quad.w, gy + quad.h}, {gx, gy + quad.h}, {gx, gy}, {gx + quad.w, gy}};
    for (int k = 0; k < 4; k++) {
        double x = local[k][0], y = local[k][1];
        corners[k][0] = (float)(dx + (angle != 0 ? x * c + y * s : x));
        corners[k][1] = (float)(dy + (angle != 0 ? -x * s + y * c : y));
        corners[k][2] = (float)(dz + gz);
    }
}

// Draws the quads through the engine's immediate mode, which carries the current colour and gives
// the client arrays back itself: the browser's GL has no client attribute stack and no colour query.
static void drawQuadsImmediate(const float *positions, const float *texels, const float *colours, int quads)
{
    GLfloat colour[4] = {1, 1, 1, 1};
    glImmediateCurrent(GL_CURRENT_COLOR, colour);
    glBegin(GL_QUADS);
    for (int i = 0; i < quads * 4; i++) {
        if (colours) {
            glColor4fv(&colours[(size_t)i * 4]);
        }
        glMultiTexCoord2f(GL_TEXTURE0, texels[(size_t)i * 2], texels[(size_t)i * 2 + 1]);
        glVertex3fv(&positions[(size_t)i * 3]);
    }
    glEnd();
    if (colours) {
        glStateColor(colour[0], colour[1], colour[2], colour[3]);
    }
}

void textureDrawQuads(const float *positions, const float *texels, const float *colours, int quads)
{
    if (openGlIsWebGl()) {
        drawQuadsImmediate(positions, texels, colours, quads);
        return;
    }
    GLfloat colour[4] = {1, 1, 1, 1};
    if (colours) {
        glGetFloatv(GL_CURRENT_COLOR, colour);
    }
    // NOTE: the caller's client arrays, pointers and buffer binding come back as they were.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    vboDisableClientArrays();
    if (glBindBufferARB) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, texels);
    if (colours) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(4, GL_FLOAT, 0, colours);
    }
    glDrawArrays(GL_QUADS, 0, quads * 4);
    glPopClientAttrib();
    if (colours) {
        // NOTE: a colour array leaves the current colour undefined; the caller's comes back.
        glStateColor(colour[0], colour[1], colour[2], colour[3]);
    }
}

// The vertex scratch of batches: position, texture coordinate and colour of each corner.
static struct {
    std::vector<float> positions, texels, colours;
} batchScratch;

// Fills the scratch with quads first … first + count - 1 of a batch.
static void fillBatchChunk(const Texture *texture, const TextureBatch *batch, int first, int count)
{
    const float u[4] = {(float)texture->uMax, (float)texture->uMin, (float)texture->uMin, (float)texture->uMax};
    const float v[4] = {(float)texture->vMax, (float)texture->vMax, (float)texture->vMin, (float)texture->vMin};
    batchScratch.positions.resize((size_t)count * 12);
    batchScratch.texels.resize((size_t)count * 8);
    batchScratch.colours.resize(batch->colours ? (size_t)count * 16 : 0);
    for (int i = 0; i < count; i++) {
        float corners[4][3];
        batchCorners(texture, batch, first + i, corners);
        memcpy(&batchScratch.positions[(size_t)i * 12], corners, sizeof(corners));
        for (int k = 0; k < 4; k++) {
            batchScratch.texels[(size_t)i * 8 + k * 2] = u[k];
            batchScratch.texels[(size_t)i * 8 + k * 2 + 1] = v[k];
            if (batch->colours) {
                memcpy(&batchScratch.colours[(size_t)i * 16 + k * 4], &batch->colours[(size_t)(first + i) * 4],
                       4 * sizeof(float));
            }
        }
    }
}

void drawTextureBatch(const Texture *texture, const TextureBatch *batch)
{
    engineAssert(texture && batch && batch->positions && batch->count >= 0);
    if (batch->count == 0) {
        return;
    }
    applyState(texture);
    for (int first = 0; first < batch->count; first += TEXTURE_BATCH_CHUNK) {
        int count = batch->count - first < TEXTURE_BATCH_CHUNK ? batch->count - first : TEXTURE_BATCH_CHUNK;
        fillBatchChunk(texture, batch, first, count);
        textureDrawQuads(batchScratch.positions.data(), batchScratch.texels.data(),
                         batch->colours ? batchScratch.colours.data() : nullptr, count);
    }
    releaseExtraUnits(texture);
}
