/*
 * Uploads triangle meshes to GL buffers and draws them in one of two ways. Separate arrays go in
 * through vboLoad and are drawn whole by vboDraw, which enables and disables the client arrays
 * itself. Interleaved vertices go in through vboLoadInterleaved, and vboDrawIndexed can then draw
 * several ranges between one enabling and one disabling call of vboBindInterleaved. The two ways
 * share the vertexBuffer and count fields with different meanings, so a record has to stay with
 * the way it was loaded.
 */
#include "system/graphics/object/vbo.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"

// One array kind: its client-array enum, bytes per element and the record's buffer for it.
struct ArrayKind {
    unsigned kind;
    // Bytes of one tightly packed element: 3 floats make 12, 2 floats make 8.
    uint32_t elementBytes;
    // A pointer to member, so that one lookup by array kind also selects which buffer field of a
    // record to use.
    uint32_t Vbo::*buffer;
};

static const ArrayKind ARRAY_KINDS[] = {
    {GL_VERTEX_ARRAY, 12, &Vbo::vertexBuffer},
    {GL_NORMAL_ARRAY, 12, &Vbo::normalBuffer},
    {GL_TEXTURE_COORD_ARRAY, 8, &Vbo::texCoordBuffer},
};
static_assert(sizeof(ARRAY_KINDS) / sizeof(ARRAY_KINDS[0]) == 3, "positions, normals and texture coordinates");

// Returns the table entry of an array kind, or null.
static const ArrayKind *findArrayKind(unsigned kind)
{
    for (const ArrayKind &entry : ARRAY_KINDS) {
        if (entry.kind == kind) {
            return &entry;
        }
    }
    return nullptr;
}

void vboSetDefaults(Vbo *vbo)
{
    engineAssert(vbo);
    *vbo = {};
}

// Generated names are written over whatever the record held, so a record that still owns buffers
// needs vboDeinit first. A record allocated here comes from malloc, and vboDeinit does not free
// it.
Vbo *vboInit(Vbo *vbo)
{
    if (!vbo) {
        vbo = (Vbo *)malloc(sizeof(Vbo));
        engineAssert(vbo);
    }
    vboSetDefaults(vbo);
    glGenBuffersARB(1, &vbo->id);
    return vbo;
}

void vboLoadArray(uint32_t *bufferId, unsigned factor, uint32_t count, const void *buffer)
{
    engineAssert(bufferId);
    engineAssert(buffer);
    const ArrayKind *kind = findArrayKind(factor);
    if (!kind) {
        debugLog(LOG_ERROR, "Not supported array type:'%d'!", (int)factor);
        return;
    }
    if (*bufferId == 0) {
        glGenBuffersARB(1, bufferId);
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, *bufferId);
    // The call replaces the buffer's whole contents, so loading again reuses the same name. 36
    // positions take 36 * 12 = 432 bytes. The buffer is still bound on return.
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)count * kind->elementBytes, buffer, GL_STATIC_DRAW_ARB);
}

void vboLoad(Vbo *vbo, uint32_t count, const float *vertices, const float *texCoords, const float *normals)
{
    engineAssert(vbo);
    if (count == 0) {
        debugLog(LOG_WARNING, "Element range must be given! vbo:%d, vbo_ptr:" LOG_POINTER, (int)vbo->id,
                 (uintptr_t)vbo);
        return;
    }
    if (vertices) {
        vboLoadArray(&vbo->vertexBuffer, GL_VERTEX_ARRAY, count, vertices);
    }
    if (texCoords) {
        vboLoadArray(&vbo->texCoordBuffer, GL_TEXTURE_COORD_ARRAY, count, texCoords);
    }
    if (normals) {
        vboLoadArray(&vbo->normalBuffer, GL_NORMAL_ARRAY, count, normals);
    }
    if (!vertices && !texCoords && !normals) {
        debugLog(LOG_WARNING, "At least one array buffer must be given! vbo:%d, vbo_ptr:" LOG_POINTER, (int)vbo->id,
                 (uintptr_t)vbo);
    }
    // Later loads add or replace arrays without changing the count, so they must supply at least
    // as many elements as the first one, or drawing would read past their end.
    if (vbo->count == 0) {
        vbo->count = count;
    }
}

void vboSetPointer(Vbo *vbo, unsigned arrayKind, int enable)
{
    engineAssert(vbo);
    const ArrayKind *kind = findArrayKind(arrayKind);
    // An array that was never loaded is skipped for enabling and disabling alike, which lets
    // vboDraw run through all three kinds for a mesh without normals or texture coordinates.
    if (!kind || vbo->*kind->buffer == 0) {
        return;
    }
    if (!enable) {
        glDisableClientState(arrayKind);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        return;
    }
    glEnableClientState(arrayKind);
    // The pointer calls below record the buffer bound at that moment, so this has to come before
    // them; their null pointer then means offset 0 in the buffer, not an address.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->*kind->buffer);
    if (arrayKind == GL_VERTEX_ARRAY) {
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
    } else if (arrayKind == GL_NORMAL_ARRAY) {
        glNormalPointer(GL_FLOAT, 0, nullptr);
    } else {
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    }
}

void vboDisableClientArrays()
{
    static const GLenum ARRAYS[] = {GL_VERTEX_ARRAY,    GL_NORMAL_ARRAY,          GL_COLOR_ARRAY,
                                    GL_INDEX_ARRAY,     GL_EDGE_FLAG_ARRAY,       GL_SECONDARY_COLOR_ARRAY,
                                    GL_FOG_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY};
    static GLint units = 0;  // the driver's texture coordinate sets, the same for every context
    if (units == 0) {
        glGetIntegerv(GL_MAX_TEXTURE_COORDS, &units);
        // At least one unit is assumed, so the loop below still reaches unit 0 if the driver
        // reports none.
        units = units > 0 ? units : 1;
    }
    // Texture coordinate arrays are switched per unit. Counting down, 7 to 0 for 8 units, makes
    // unit 0 the last one selected, and it stays active for the caller.
    for (GLint unit = units - 1; unit >= 0; unit--) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    for (GLenum array : ARRAYS) {
        glDisableClientState(array);
    }
}

void vboDrawArrays(Vbo *vbo)
{
    engineAssert(vbo);
    engineAssert(vbo->count > 0);
    // Three consecutive elements make a triangle, so a count of 36 draws 12 of them.
    glDrawArrays(GL_TRIANGLES, 0, (GLsizei)vbo->count);
}

void vboLoadInterleaved(Vbo *vbo, const float *vertices, uint32_t vertexCount, const uint32_t *indices,
                        uint32_t indexCount)
{
    engineAssert(vbo && vertices && indices);
    if (vertexCount == 0 || indexCount == 0) {
        debugLog(LOG_WARNING, "Element range must be given! vbo:%d, vbo_ptr:" LOG_POINTER, (int)vbo->id,
                 (uintptr_t)vbo);
        return;
    }
    // NOTE: the browser's GL layer draws indexed buffers of 16-bit indices only.
    vbo->shortIndices = openGlIsWebGl() ? 1 : 0;
    // 16-bit indices run from 0 to 65535, so exactly 65536 vertices are still accepted. The
    // refusal comes before any upload, leaving the buffers and count as they were.
    if (vbo->shortIndices && vertexCount > VBO_SHORT_INDEX_VERTICES) {
        debugLog(LOG_ERROR, "Vertex buffer %d refused: %u vertices, the browser indexes %u at most", (int)vbo->id,
                 vertexCount, VBO_SHORT_INDEX_VERTICES);
        return;
    }
    if (vbo->vertexBuffer == 0) {
        glGenBuffersARB(1, &vbo->vertexBuffer);
    }
    if (vbo->indexBuffer == 0) {
        glGenBuffersARB(1, &vbo->indexBuffer);
    }
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->vertexBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, (GLsizeiptrARB)vertexCount * VBO_INTERLEAVED_FLOATS * sizeof(float),
                    vertices, GL_STATIC_DRAW_ARB);
    // Unbinding keeps later client-array pointers from being taken as offsets into this buffer.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, vbo->indexBuffer);
    if (vbo->shortIndices) {
        // Narrowing loses nothing as long as each index is below vertexCount, which the check
        // above limits. The copy can go at the end of the block because glBufferDataARB has taken
        // its own copy by then.
        std::vector<uint16_t> shortIndices(indices, indices + indexCount);
        glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, (GLsizeiptrARB)indexCount * sizeof(uint16_t),
                        shortIndices.data(), GL_STATIC_DRAW_ARB);
    } else {
        glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, (GLsizeiptrARB)indexCount * sizeof(uint32_t), indices,
                        GL_STATIC_DRAW_ARB);
    }
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    vbo->count = indexCount;
}

void vboBindInterleaved(const Vbo *vbo, int enable)
{
    engineAssert(vbo);
    if (!vbo->vertexBuffer || !vbo->indexBuffer) {
        return;
    }
    if (!enable) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        return;
    }
    // A vertex is 8 floats or 32 bytes: the position at byte 0, the normal at 12 and the texture
    // coordinate at 24.
    const GLsizei stride = VBO_INTERLEAVED_FLOATS * sizeof(float);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vbo->vertexBuffer);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, vbo->indexBuffer);
    glVertexPointer(3, GL_FLOAT, stride, (const void *)0);
    glNormalPointer(GL_FLOAT, stride, (const void *)(3 * sizeof(float)));
    glTexCoordPointer(2, GL_FLOAT, stride, (const void *)(6 * sizeof(float)));
    glEnableClientState(GL_VERTEX_ARRAY);
    // The texture coordinate array has its pointer set but is not enabled here; a caller that
    // draws textured enables it, and the disabling branch switches it off in either case.
    glEnableClientState(GL_NORMAL_ARRAY);
}

void vboDrawIndexed(const Vbo *vbo, uint32_t first, uint32_t count)
{
    engineAssert(vbo && vbo->indexBuffer);
    // The range is counted in indices, not triangles or bytes, and must lie within what
    // vboLoadInterleaved uploaded.
    engineAssert(first + count <= vbo->count);
    // The byte offset follows the index size: first 6 starts at byte 12 with 16-bit indices and at
    // byte 24 with 32-bit ones.
    if (vbo->shortIndices) {
        glDrawElements(GL_TRIANGLES, (GLsizei)count, GL_UNSIGNED_SHORT,
                       (const void *)((size_t)first * sizeof(uint16_t)));
        return;
    }
    glDrawElements(GL_TRIANGLES, (GLsizei)count, GL_UNSIGNED_INT, (const void *)((size_t)first * sizeof(uint32_t)));
}

void vboDraw(Vbo *vbo)
{
    static const unsigned ORDER[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMAL_ARRAY};
    // An array left enabled elsewhere would also be read by the draw, through a pointer that has
    // nothing to do with this mesh, so all are switched off first.
    vboDisableClientArrays();
    for (unsigned kind : ORDER) {
        vboSetPointer(vbo, kind, 1);
    }
    vboDrawArrays(vbo);
    for (unsigned kind : ORDER) {
        vboSetPointer(vbo, kind, 0);
    }
}

void vboDeinit(Vbo *vbo)
{
    engineAssert(vbo);
    engineAssert(vbo->id > 0);
    for (uint32_t *name : {&vbo->vertexBuffer, &vbo->normalBuffer, &vbo->texCoordBuffer, &vbo->indexBuffer, &vbo->id}) {
        if (*name) {
            // Deleting does not reset the fields, so the record has to go through vboInit before
            // it is used again.
            glDeleteBuffersARB(1, name);
        }
    }
}
