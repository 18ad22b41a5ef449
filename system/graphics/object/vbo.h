// Vertex buffers: the positions, normals and texture coordinates of one mesh kept in GL
// buffers and drawn as independent triangles through the client arrays, either as three
// separate arrays or as one interleaved array of shared vertices with an index buffer.
#pragma once

#include <cstdint>

struct Vbo {
    uint32_t id;              // a buffer name that only identifies the record; > 0 when usable
    uint32_t vertexBuffer;    // positions, 3 floats per element; 0 none
    uint32_t normalBuffer;    // normals, 3 floats per element; 0 none
    uint32_t texCoordBuffer;  // texture coordinates, 2 floats per element; 0 none
    uint32_t count;           // elements drawn (indices when indexBuffer is set); 0 not yet set
    uint32_t indexBuffer;     // indices into interleaved vertices held in vertexBuffer; 0 separate arrays
    uint32_t shortIndices;    // 1 when the indices are 16-bit (the browser's GL layer draws no others)
};

constexpr uint32_t VBO_SHORT_INDEX_VERTICES = 65536;  // vertices 16-bit indices reach (the browser's cap)
constexpr int VBO_INTERLEAVED_FLOATS = 8;  // floats of one interleaved vertex: position, normal, texture coordinate

// Sets every field to 0.
void vboSetDefaults(Vbo *vbo);
// Allocates a record when vbo is null, sets the defaults and generates its identity name.
Vbo *vboInit(Vbo *vbo);
// Uploads count elements of one array kind (GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY)
// into the buffer named at bufferId, generating the name when it is 0.
void vboLoadArray(uint32_t *bufferId, unsigned factor, uint32_t count, const void *buffer);
// Uploads the given arrays (each may be null) of count elements; the first load sets the count.
void vboLoad(Vbo *vbo, uint32_t count, const float *vertices, const float *texCoords, const float *normals);
// Enables (enable nonzero) or disables one client array of the record; nothing for an array never loaded.
void vboSetPointer(Vbo *vbo, unsigned arrayKind, int enable);
// Draws count vertices as triangles from the enabled client arrays.
void vboDrawArrays(Vbo *vbo);
// Disables every client array, on every texture unit, with unit 0's left active: drawing from
// buffers starts from there, whatever arrays a script left enabled.
void vboDisableClientArrays();
// Uploads vertexCount interleaved vertices and indexCount indices into them; count becomes indexCount.
void vboLoadInterleaved(Vbo *vbo, const float *vertices, uint32_t vertexCount, const uint32_t *indices,
                        uint32_t indexCount);
// Binds the interleaved buffers once, pointing the position, normal and texture-coordinate arrays into
// them and enabling positions and normals (enable nonzero); or disables those arrays and unbinds.
void vboBindInterleaved(const Vbo *vbo, int enable);
// Draws count indices from index first as triangles from the bound interleaved buffers.
void vboDrawIndexed(const Vbo *vbo, uint32_t first, uint32_t count);
// Enables the three arrays, draws and disables them again.
void vboDraw(Vbo *vbo);
// Deletes the record's GL buffers and its identity name; the record stays the caller's.
void vboDeinit(Vbo *vbo);
