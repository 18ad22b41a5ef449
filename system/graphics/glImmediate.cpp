#include "system/graphics/glImmediate.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include <GL/glext.h>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"

// One vertex as it is drawn: every attribute the layer carries, interleaved in one array.
struct Vertex {
    GLfloat position[4];
    GLfloat color[4];
    GLfloat normal[3];
    GLfloat texCoord[GL_IMMEDIATE_TEXTURE_UNITS][4];
};
static_assert(sizeof(Vertex) % 4 == 0, "vertices are whole floats");
static_assert(GL_IMMEDIATE_DRAW_VERTICES % 6 == 0, "draws end on a whole point, line and triangle");

// The attributes a vertex of a display list takes from the current ones when the list runs (set
// neither in the list before it nor in its batch): one bit per attribute.
enum : uint8_t {
    TAKES_COLOR = 1,
    TAKES_NORMAL = 2,
    TAKES_TEX_COORD = 4,  // shifted left by the unit
};
constexpr uint8_t TAKES_ALL = (uint8_t)(TAKES_COLOR | TAKES_NORMAL | (((1u << GL_IMMEDIATE_TEXTURE_UNITS) - 1) << 2));

// One command of a display list.
enum CommandKind { COMMAND_BATCH, COMMAND_CALL, COMMAND_CALL_LIST, COMMAND_CALL_LIST_BASE, COMMAND_LIST_BASE,
                   COMMAND_CURRENT };
struct Command {
    CommandKind kind;
    GLenum mode;            // batch: points, lines or triangles; current: the attribute (TAKES_*)
    size_t first, count;    // batch: its vertices; call: its argument bytes
    GLuint name;            // call list: the list; list base: the base; current: the unit
    void (*replay)(const void *arguments);
    GLfloat values[4];      // current: the values
};

struct DisplayList {
    std::vector<Command> commands;
    std::vector<Vertex> vertices;
    std::vector<uint8_t> takes;  // per vertex, the TAKES_* bits
    std::vector<uint8_t> arguments;
    int recorded;  // 0 while the name is only reserved
};

static struct {
    GlImmediateSink sink;
    Vertex current;           // the current attributes (position unused)
    unsigned unitsUsed;       // units whose coordinates were ever set: their arrays are drawn
    int inBegin;
    GLenum mode;
    std::vector<Vertex> batch;
    std::vector<uint8_t> batchTakes;
    int batchOverflow;
    std::map<GLuint, DisplayList> lists;
    GLuint listBase;
    // The list being recorded.
    GLuint recordingName;
    GLenum recordingMode;
    DisplayList recording;
    uint8_t recordingTakes;    // attributes the recording has not set yet (0 outside a recording)
    uint8_t batchChanged;      // attributes set between glBegin and glEnd
    Vertex executedCurrent;    // with GL_COMPILE, the current attributes to put back at glEndList
    size_t listVertices, listCallBytes;
    int callDepth;
    std::vector<Vertex> scratch;
    std::vector<uint32_t> indices;
    int wideLines;             // lines wider than a pixel are drawn as triangles
    GLfloat lineWidth;         // their width, in pixels
    std::vector<Vertex> wide;  // their triangles
} layer;

// ---------------------------------------------------------------------------------------------
// Current attributes.
// ---------------------------------------------------------------------------------------------

// GL's initial current attributes: opaque white, normal (0, 0, 1), coordinates (0, 0, 0, 1).
static void setDefaultCurrent(Vertex *vertex)
{
    *vertex = {};
    for (int i = 0; i < 4; i++) {
        vertex->color[i] = 1;
    }
    vertex->normal[2] = 1;
    for (unsigned unit = 0; unit < GL_IMMEDIATE_TEXTURE_UNITS; unit++) {
        vertex->texCoord[unit][3] = 1;
    }
}

void glImmediateInit()
{
    layer.lists.clear();
    layer.recording = DisplayList();
    layer.batch.clear();
    layer.batchTakes.clear();
    layer.sink = *glImmediatePlatformSink();
    layer.wideLines = glImmediatePlatformWideLines();
    layer.lineWidth = 1;
    setDefaultCurrent(&layer.current);
    layer.unitsUsed = 1;
    layer.inBegin = 0;
    layer.batchOverflow = 0;
    layer.listBase = 0;
    layer.recordingName = 0;
    layer.recordingMode = 0;
    layer.recordingTakes = 0;
    layer.listVertices = 0;
    layer.listCallBytes = 0;
    layer.callDepth = 0;
}

void glImmediateSetSink(const GlImmediateSink *sink)
{
    layer.sink = sink ? *sink : *glImmediatePlatformSink();
}

void glImmediateSetWideLines(int on)
{
    layer.wideLines = on;
}

void glImmediateLineWidth(GLfloat width)
{
    if (!(width > 0)) {
        debugLog(LOG_ERROR, "glLineWidth refused: width %g", (double)width);
        return;
    }
    layer.lineWidth = width;
}

// Sends the current attributes to the driver.
static void sendCurrent()
{
    if (!layer.sink.color) {
        layer.sink = *glImmediatePlatformSink();  // drawn before glImmediateInit
    }
    layer.sink.color(layer.current.color);
    layer.sink.normal(layer.current.normal);
    for (unsigned unit = 0; unit < GL_IMMEDIATE_TEXTURE_UNITS; unit++) {
        if (layer.unitsUsed & (1u << unit)) {
            layer.sink.texCoord(unit, layer.current.texCoord[unit]);
        }
    }
}

// Sets one current attribute (TAKES_COLOR, TAKES_NORMAL or TAKES_TEX_COORD << unit) from values.
static void setCurrent(uint8_t attribute, unsigned unit, const GLfloat *values)
{
    if (attribute == TAKES_COLOR) {
        memcpy(layer.current.color, values, sizeof(layer.current.color));
    } else if (attribute == TAKES_NORMAL) {
        memcpy(layer.current.normal, values, sizeof(layer.current.normal));
    } else {
        memcpy(layer.current.texCoord[unit], values, sizeof(layer.current.texCoord[unit]));
        layer.unitsUsed |= 1u << unit;
    }
}

// A change of a current attribute: kept, recorded into the list being compiled, and sent to the
// driver outside glBegin/glEnd when it runs now.
static void changeCurrent(uint8_t attribute, unsigned unit, const GLfloat *values)
{
    if (layer.inBegin) {
        layer.batchChanged |= attribute;
    }
    if (layer.recordingName) {
        layer.recordingTakes &= (uint8_t)~attribute;
        if (!layer.inBegin) {
            Command command = {COMMAND_CURRENT, attribute, 0, 0, unit, nullptr, {}};
            memcpy(command.values, values, sizeof(GLfloat) * (attribute == TAKES_NORMAL ? 3 : 4));
            layer.recording.commands.push_back(command);
        }
    }
    setCurrent(attribute, unit, values);
    if (!layer.sink.color) {
        layer.sink = *glImmediatePlatformSink();
    }
    if (!layer.inBegin && layer.recordingMode != GL_COMPILE) {
        if (attribute == TAKES_COLOR) {
            layer.sink.color(values);
        } else if (attribute == TAKES_NORMAL) {
            layer.sink.normal(values);
        } else {
            layer.sink.texCoord(unit, values);
        }
    }
}

void glImmediateColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    const GLfloat values[4] = {r, g, b, a};
    changeCurrent(TAKES_COLOR, 0, values);
}

void glImmediateNormal(GLfloat x, GLfloat y, GLfloat z)
{
    const GLfloat values[3] = {x, y, z};
    changeCurrent(TAKES_NORMAL, 0, values);
}

void glImmediateTexCoord(unsigned unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q)
{
    if (unit >= GL_IMMEDIATE_TEXTURE_UNITS) {
        debugLog(LOG_ERROR, "Texture coordinates of unit %u refused: the engine carries units 0 to %u", unit,
                 GL_IMMEDIATE_TEXTURE_UNITS - 1);
        return;
    }
    const GLfloat values[4] = {s, t, r, q};
    changeCurrent((uint8_t)(TAKES_TEX_COORD << unit), unit, values);
}

void glImmediateCurrent(GLenum name, GLfloat *values)
{
    if (name == GL_CURRENT_COLOR) {
        memcpy(values, layer.current.color, sizeof(layer.current.color));
    } else if (name == GL_CURRENT_NORMAL) {
        memcpy(values, layer.current.normal, sizeof(layer.current.normal));
    } else if (name == GL_CURRENT_TEXTURE_COORDS) {
        memcpy(values, layer.current.texCoord[0], sizeof(layer.current.texCoord[0]));
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing a batch: primitives as points, lines or triangles from one interleaved array.
// ---------------------------------------------------------------------------------------------

// Appends a triangle's corners.
static void triangle(std::vector<uint32_t> &out, uint32_t a, uint32_t b, uint32_t c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// Writes the vertex order that draws count vertices of mode as separate points, lines or
// triangles into out, each triangle ending on the vertex whose colour flat shading shows (as
// the driver splits quads and polygons); returns that primitive, or 0 for an unknown mode.
static GLenum listPrimitive(GLenum mode, uint32_t count, std::vector<uint32_t> &out)
{
    GLint shading = GL_SMOOTH;
    if (mode == GL_QUADS) {
        glGetIntegerv(GL_SHADE_MODEL, &shading);
    }
    out.clear();
    switch (mode) {
    case GL_POINTS:
    case GL_LINES:
    case GL_TRIANGLES: {
        uint32_t whole = mode == GL_POINTS ? count : mode == GL_LINES ? count & ~1u : count - count % 3;
        for (uint32_t i = 0; i < whole; i++) {
            out.push_back(i);
        }
        return mode == GL_POINTS ? GL_POINTS : mode == GL_LINES ? GL_LINES : GL_TRIANGLES;
    }
    case GL_LINE_STRIP:
    case GL_LINE_LOOP:
        for (uint32_t i = 0; i + 1 < count; i++) {
            out.push_back(i);
            out.push_back(i + 1);
        }
        if (mode == GL_LINE_LOOP && count > 1) {
            out.push_back(count - 1);
            out.push_back(0);
        }
        return GL_LINES;
    case GL_TRIANGLE_STRIP:
        for (uint32_t i = 0; i + 2 < count; i++) {
            i % 2 ? triangle(out, i + 1, i, i + 2) : triangle(out, i, i + 1, i + 2);
        }
        return GL_TRIANGLES;
    case GL_TRIANGLE_FAN:
        for (uint32_t i = 1; i + 1 < count; i++) {
            triangle(out, 0, i, i + 1);
        }
        return GL_TRIANGLES;
    case GL_QUADS:
        // NOTE: the driver splits a smooth quad along its first diagonal and a flat one so that
        // both halves end on the fourth corner; the same split gives the same interpolation.
        for (uint32_t i = 0; i + 3 < count; i += 4) {
            if (shading == GL_FLAT) {
                triangle(out, i, i + 1, i + 3);
                triangle(out, i + 1, i + 2, i + 3);
            } else {
                triangle(out, i, i + 1, i + 2);
                triangle(out, i, i + 2, i + 3);
            }
        }
        return GL_TRIANGLES;
    case GL_QUAD_STRIP:
        for (uint32_t i = 0; i + 3 < count; i += 2) {
            triangle(out, i + 2, i, i + 3);
            triangle(out, i, i + 1, i + 3);
        }
        return GL_TRIANGLES;
    case GL_POLYGON:
        for (uint32_t i = 1; i + 1 < count; i++) {
            triangle(out, i, i + 1, 0);
        }
        return GL_TRIANGLES;
    default:
        return 0;
    }
}

// A client array as the caller left it.
struct SavedArray {
    GLint enabled, size, type, stride, buffer;
    GLvoid *pointer;
};
// The queries of one client array (size 0: the array has a fixed size).
struct ClientArray {
    GLenum array, size, type, stride, buffer, pointer;
};
static const ClientArray CLIENT_ARRAYS[] = {
    {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
     GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_POINTER},
    {GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE, GL_COLOR_ARRAY_BUFFER_BINDING,
     GL_COLOR_ARRAY_POINTER},
    {GL_NORMAL_ARRAY, 0, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE, GL_NORMAL_ARRAY_BUFFER_BINDING,
     GL_NORMAL_ARRAY_POINTER},
    {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE, GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE,
     GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING, GL_TEXTURE_COORD_ARRAY_POINTER},
};
constexpr int ARRAY_COUNT = sizeof(CLIENT_ARRAYS) / sizeof(CLIENT_ARRAYS[0]);
constexpr int TEXTURE_ARRAY = ARRAY_COUNT - 1;

// The client state a draw changes and gives back.
struct SavedClientState {
    SavedArray arrays[ARRAY_COUNT - 1 + GL_IMMEDIATE_TEXTURE_UNITS];
    GLint clientActive, arrayBuffer;
};

// Reads one client array's state.
static void saveArray(const ClientArray &array, SavedArray *saved)
{
    *saved = {};
    saved->enabled = glIsEnabled(array.array);
    if (array.size) {
        glGetIntegerv(array.size, &saved->size);
    }
    glGetIntegerv(array.type, &saved->type);
    glGetIntegerv(array.stride, &saved->stride);
    if (glBindBufferARB) {
        glGetIntegerv(array.buffer, &saved->buffer);
    }
    glGetPointerv(array.pointer, &saved->pointer);
}

// Puts one client array's state back.
static void restoreArray(const ClientArray &array, const SavedArray &saved)
{
    if (glBindBufferARB) {
        glBindBufferARB(GL_ARRAY_BUFFER, (GLuint)saved.buffer);
    }
    if (array.array == GL_VERTEX_ARRAY) {
        glVertexPointer(saved.size, (GLenum)saved.type, saved.stride, saved.pointer);
    } else if (array.array == GL_COLOR_ARRAY) {
        glColorPointer(saved.size, (GLenum)saved.type, saved.stride, saved.pointer);
    } else if (array.array == GL_NORMAL_ARRAY) {
        glNormalPointer((GLenum)saved.type, saved.stride, saved.pointer);
    } else {
        glTexCoordPointer(saved.size, (GLenum)saved.type, saved.stride, saved.pointer);
    }
    saved.enabled ? glEnableClientState(array.array) : glDisableClientState(array.array);
}

// The state of array i of a saved client state: texture arrays follow the others, one per unit.
static const ClientArray &arrayOf(int i)
{
    return CLIENT_ARRAYS[i < TEXTURE_ARRAY ? i : TEXTURE_ARRAY];
}

// Points the client arrays the layer draws with at vertices.
static void setPointers(const Vertex *vertices)
{
    glVertexPointer(4, GL_FLOAT, sizeof(Vertex), vertices->position);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), vertices->color);
    glNormalPointer(GL_FLOAT, sizeof(Vertex), vertices->normal);
    for (unsigned unit = 0; unit < GL_IMMEDIATE_TEXTURE_UNITS; unit++) {
        if (layer.unitsUsed & (1u << unit)) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            glTexCoordPointer(4, GL_FLOAT, sizeof(Vertex), vertices->texCoord[unit]);
        }
    }
}

// Saves the client arrays the layer draws with and enables them, reading client memory.
static void saveArrays(SavedClientState *saved)
{
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &saved->clientActive);
    if (glBindBufferARB) {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &saved->arrayBuffer);
    }
    for (int i = 0; i < ARRAY_COUNT - 1 + (int)GL_IMMEDIATE_TEXTURE_UNITS; i++) {
        if (i >= TEXTURE_ARRAY) {
            if (!(layer.unitsUsed & (1u << (i - TEXTURE_ARRAY)))) {
                continue;
            }
            glClientActiveTexture(GL_TEXTURE0 + (i - TEXTURE_ARRAY));
        }
        saveArray(arrayOf(i), &saved->arrays[i]);
        glEnableClientState(arrayOf(i).array);
    }
    if (glBindBufferARB) {
        glBindBufferARB(GL_ARRAY_BUFFER, 0);
    }
}

// Gives the client arrays back as pointArrays found them.
static void restoreArrays(const SavedClientState &saved)
{
    for (int i = 0; i < ARRAY_COUNT - 1 + (int)GL_IMMEDIATE_TEXTURE_UNITS; i++) {
        if (i >= TEXTURE_ARRAY) {
            if (!(layer.unitsUsed & (1u << (i - TEXTURE_ARRAY)))) {
                continue;
            }
            glClientActiveTexture(GL_TEXTURE0 + (i - TEXTURE_ARRAY));
        }
        restoreArray(arrayOf(i), saved.arrays[i]);
    }
    glClientActiveTexture((GLenum)saved.clientActive);
    if (glBindBufferARB) {
        glBindBufferARB(GL_ARRAY_BUFFER, (GLuint)saved.arrayBuffer);
    }
}

// Draws vertices already in list order (points, lines or triangles), in pieces the driver takes.
static void drawArrays(GLenum primitive, const Vertex *vertices, size_t count)
{
    if (count == 0) {
        return;
    }
    SavedClientState saved = {};
    saveArrays(&saved);
    for (size_t first = 0; first < count; first += GL_IMMEDIATE_DRAW_VERTICES) {
        size_t piece = count - first < GL_IMMEDIATE_DRAW_VERTICES ? count - first : GL_IMMEDIATE_DRAW_VERTICES;
        setPointers(vertices + first);
        glDrawArrays(primitive, 0, (GLsizei)piece);
    }
    restoreArrays(saved);
    sendCurrent();
}

// ---------------------------------------------------------------------------------------------
// Wide lines as triangles, where the GL draws lines one pixel wide only (the browser's).
// ---------------------------------------------------------------------------------------------

// Multiplies the column-major matrices a and b into out.
static void multiply(const GLfloat a[16], const GLfloat b[16], GLfloat out[16])
{
    for (int column = 0; column < 4; column++) {
        for (int row = 0; row < 4; row++) {
            GLfloat sum = 0;
            for (int k = 0; k < 4; k++) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            out[column * 4 + row] = sum;
        }
    }
}

// Multiplies the column-major matrix m by the vector v.
static void transform(const GLfloat m[16], const GLfloat v[4], GLfloat out[4])
{
    for (int row = 0; row < 4; row++) {
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
    }
}

// One strip along a line: its two edges as offsets across it (in half widths of one pixel, from
// the line's middle) and the share of each vertex's alpha they keep.
struct LineStrip {
    float inner, outer;
    float innerAlpha, outerAlpha;
};

// Appends a strip of the line a-b (clip space, unit across nx, ny in NDC per pixel) as two
// triangles that both end on the line's second vertex, whose colour flat shading shows.
static void appendStrip(const Vertex &first, const Vertex &second, const GLfloat a[4], const GLfloat b[4], float nx,
                        float ny, const LineStrip &strip, std::vector<Vertex> &out)
{
    Vertex corners[4] = {first, first, second, second};
    const GLfloat *ends[4] = {a, a, b, b};
    const float across[4] = {strip.outer, strip.inner, strip.inner, strip.outer};
    const float alpha[4] = {strip.outerAlpha, strip.innerAlpha, strip.innerAlpha, strip.outerAlpha};
    for (int k = 0; k < 4; k++) {
        const GLfloat *end = ends[k];
        GLfloat *position = corners[k].position;
        position[0] = end[0] + across[k] * nx * end[3];
        position[1] = end[1] + across[k] * ny * end[3];
        position[2] = end[2];
        position[3] = end[3];
        corners[k].color[3] *= alpha[k];
    }
    for (int k : {0, 1, 2, 0, 2, 3}) {
        out.push_back(corners[k]);
    }
}

// Turns each pair of line vertices into triangles width pixels across the line on the screen, with
// positions in clip space (drawn through identity matrices). Smoothed lines fade out over one more
// pixel at each side, as a smoothed line's coverage does. A line with an end behind the eye or no
// length on the screen is skipped.
static void widenLines(const Vertex *vertices, size_t count, GLfloat width, int smooth, const GLfloat mvp[16],
                       const GLint viewport[4], std::vector<Vertex> &out)
{
    out.clear();
    float pixelX = 1.0f / (float)viewport[2], pixelY = 1.0f / (float)viewport[3];  // half a pixel, in NDC
    float half = smooth ? width - 1 : width;  // the full-alpha core, in half pixels
    for (size_t i = 0; i + 1 < count; i += 2) {
        GLfloat a[4], b[4];
        transform(mvp, vertices[i].position, a);
        transform(mvp, vertices[i + 1].position, b);
        float dx = (b[0] / b[3] - a[0] / a[3]) * viewport[2], dy = (b[1] / b[3] - a[1] / a[3]) * viewport[3];
        float length = sqrtf(dx * dx + dy * dy);
        if (a[3] <= 0 || b[3] <= 0 || !(length > 0)) {
            continue;
        }
        float nx = -dy / length * pixelX, ny = dx / length * pixelY;
        appendStrip(vertices[i], vertices[i + 1], a, b, nx, ny, {half, -half, 1, 1}, out);
        if (smooth) {
            appendStrip(vertices[i], vertices[i + 1], a, b, nx, ny, {half, width + 1, 1, 0}, out);
            appendStrip(vertices[i], vertices[i + 1], a, b, nx, ny, {-half, -width - 1, 1, 0}, out);
        }
    }
}

// Draws lines wider than a pixel as triangles through identity matrices, the caller's put back after.
static void drawWideLines(const Vertex *vertices, size_t count, GLfloat width)
{
    GLfloat modelview[16], projection[16], mvp[16];
    GLint viewport[4], matrixMode = GL_MODELVIEW;
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    if (viewport[2] <= 0 || viewport[3] <= 0) {
        return;
    }
    multiply(projection, modelview, mvp);
    widenLines(vertices, count, width, glIsEnabled(GL_LINE_SMOOTH), mvp, viewport, layer.wide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawArrays(GL_TRIANGLES, layer.wide.data(), layer.wide.size());
    glLoadMatrixf(modelview);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode((GLenum)matrixMode);
}

// Draws vertices in list order: lines wider than a pixel as triangles where the layer widens them.
static void drawList(GLenum primitive, const Vertex *vertices, size_t count)
{
    if (primitive == GL_LINES && layer.wideLines && layer.lineWidth > 1 && count > 0) {
        drawWideLines(vertices, count, layer.lineWidth);
        return;
    }
    drawArrays(primitive, vertices, count);
}

// ---------------------------------------------------------------------------------------------
// glBegin/glEnd.
// ---------------------------------------------------------------------------------------------

void glImmediateBegin(GLenum mode)
{
    if (layer.inBegin) {
        debugLog(LOG_ERROR, "glBegin refused: already between glBegin and glEnd");
        return;
    }
    if (mode > GL_POLYGON) {
        debugLog(LOG_ERROR, "glBegin refused: mode 0x%x is not a primitive", mode);
        return;
    }
    layer.inBegin = 1;
    layer.mode = mode;
    layer.batch.clear();
    layer.batchTakes.clear();
    layer.batchOverflow = 0;
    layer.batchChanged = 0;
}

void glImmediateVertex(GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    if (!layer.inBegin) {
        return;  // GL leaves a vertex outside glBegin/glEnd undefined: nothing is drawn
    }
    if (layer.batch.size() >= GL_IMMEDIATE_BATCH_VERTICES) {
        layer.batchOverflow = 1;
        return;
    }
    Vertex vertex = layer.current;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = z;
    vertex.position[3] = w;
    layer.batch.push_back(vertex);
    layer.batchTakes.push_back(layer.recordingTakes);
}

// Appends the batch, in list order, to the list being recorded, within the lists' vertex cap.
static void recordBatch(GLenum primitive)
{
    size_t count = layer.indices.size();
    if (layer.listVertices + count > GL_IMMEDIATE_LIST_VERTICES) {
        debugLog(LOG_ERROR, "Display list %u: %lu vertices not recorded, display lists hold %lu vertices at most",
                 layer.recordingName, (unsigned long)count, (unsigned long)GL_IMMEDIATE_LIST_VERTICES);
        return;
    }
    DisplayList &list = layer.recording;
    Command command = {COMMAND_BATCH, primitive, list.vertices.size(), count, 0, nullptr, {}};
    for (uint32_t index : layer.indices) {
        list.vertices.push_back(layer.batch[index]);
        list.takes.push_back(layer.batchTakes[index]);
    }
    list.commands.push_back(command);
    layer.listVertices += count;
}

// Records the current attributes a batch changed, so that running the list changes them too.
static void recordBatchCurrent(uint8_t changed)
{
    for (uint8_t bit = TAKES_COLOR; bit && bit <= TAKES_ALL; bit = (uint8_t)(bit << 1)) {
        if (!(changed & bit)) {
            continue;
        }
        unsigned unit = bit >= TAKES_TEX_COORD ? (unsigned)__builtin_ctz(bit >> 2) : 0;
        const GLfloat *values = bit == TAKES_COLOR    ? layer.current.color
                                : bit == TAKES_NORMAL ? layer.current.normal
                                                      : layer.current.texCoord[unit];
        Command command = {COMMAND_CURRENT, bit, 0, 0, unit, nullptr, {}};
        memcpy(command.values, values, sizeof(GLfloat) * (bit == TAKES_NORMAL ? 3 : 4));
        layer.recording.commands.push_back(command);
    }
}

void glImmediateEnd()
{
    if (!layer.inBegin) {
        debugLog(LOG_ERROR, "glEnd refused: no glBegin before it");
        return;
    }
    layer.inBegin = 0;
    if (layer.batchOverflow) {
        debugLog(LOG_ERROR, "glEnd: vertices past the first %lu of one glBegin were not drawn",
                 (unsigned long)GL_IMMEDIATE_BATCH_VERTICES);
    }
    GLenum primitive = listPrimitive(layer.mode, (uint32_t)layer.batch.size(), layer.indices);
    if (layer.recordingName) {
        recordBatch(primitive);
        recordBatchCurrent(layer.batchChanged);
        if (layer.recordingMode == GL_COMPILE) {
            return;
        }
    }
    layer.scratch.clear();
    for (uint32_t index : layer.indices) {
        layer.scratch.push_back(layer.batch[index]);
    }
    drawList(primitive, layer.scratch.data(), layer.scratch.size());
}

void glImmediateRect(GLfloat x1, GLfloat y1, GLfloat x2, GLfloat y2)
{
    glImmediateBegin(GL_POLYGON);
    glImmediateVertex(x1, y1, 0, 1);
    glImmediateVertex(x2, y1, 0, 1);
    glImmediateVertex(x2, y2, 0, 1);
    glImmediateVertex(x1, y2, 0, 1);
    glImmediateEnd();
}

// ---------------------------------------------------------------------------------------------
// Display lists.
// ---------------------------------------------------------------------------------------------

GLuint glImmediateGenLists(GLsizei range)
{
    if (range <= 0 || (GLuint)range > GL_IMMEDIATE_LIST_NAMES ||
        layer.lists.size() + (size_t)range > GL_IMMEDIATE_LIST_NAMES) {
        debugLog(LOG_ERROR, "glGenLists refused: %d names (%lu in use, %u at most)", (int)range,
                 (unsigned long)layer.lists.size(), GL_IMMEDIATE_LIST_NAMES);
        return 0;
    }
    // The first gap of range names after a used name (or from 1).
    GLuint first = 1;
    for (const auto &entry : layer.lists) {
        if (entry.first >= first + (GLuint)range) {
            break;
        }
        first = entry.first + 1;
    }
    for (GLuint name = first; name < first + (GLuint)range; name++) {
        layer.lists[name] = DisplayList();
    }
    return first;
}

// Gives a list's share of the caps back.
static void forgetList(const DisplayList &list)
{
    layer.listVertices -= list.vertices.size();
    layer.listCallBytes -= list.arguments.size();
}

void glImmediateDeleteLists(GLuint list, GLsizei range)
{
    if (range < 0) {
        debugLog(LOG_ERROR, "glDeleteLists refused: range %d", (int)range);
        return;
    }
    auto from = layer.lists.lower_bound(list);
    auto to = layer.lists.lower_bound(list + (GLuint)range < list ? ~0u : list + (GLuint)range);
    for (auto it = from; it != to; ++it) {
        forgetList(it->second);
    }
    layer.lists.erase(from, to);
}

GLboolean glImmediateIsList(GLuint list)
{
    return layer.lists.count(list) ? GL_TRUE : GL_FALSE;
}

void glImmediateNewList(GLuint list, GLenum mode)
{
    if (layer.recordingName || layer.inBegin) {
        debugLog(LOG_ERROR, "glNewList %u refused: list %u is being recorded or glBegin is open", list,
                 layer.recordingName);
        return;
    }
    if (list == 0 || (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE)) {
        debugLog(LOG_ERROR, "glNewList refused: list %u, mode 0x%x", list, mode);
        return;
    }
    layer.recordingName = list;
    layer.recordingMode = mode;
    layer.recording = DisplayList();
    layer.recordingTakes = TAKES_ALL;
    layer.executedCurrent = layer.current;
}

void glImmediateEndList()
{
    if (!layer.recordingName || layer.inBegin) {
        debugLog(LOG_ERROR, "glEndList refused: %s", layer.inBegin ? "glBegin is open" : "no list is being recorded");
        return;
    }
    auto existing = layer.lists.find(layer.recordingName);
    if (existing != layer.lists.end()) {
        forgetList(existing->second);
    }
    if (layer.lists.size() >= GL_IMMEDIATE_LIST_NAMES && existing == layer.lists.end()) {
        debugLog(LOG_ERROR, "Display list %u not kept: %u lists at most", layer.recordingName,
                 GL_IMMEDIATE_LIST_NAMES);
        forgetList(layer.recording);
    } else {
        layer.recording.recorded = 1;
        layer.lists[layer.recordingName] = std::move(layer.recording);
    }
    if (layer.recordingMode == GL_COMPILE) {
        layer.current = layer.executedCurrent;  // compiling alone changes nothing
    }
    layer.recording = DisplayList();
    layer.recordingName = 0;
    layer.recordingMode = 0;
    layer.recordingTakes = 0;
}

GLenum glImmediateListMode()
{
    return layer.recordingMode;
}

int glImmediateRecordCall(void (*replay)(const void *arguments), const void *arguments, size_t size)
{
    if (!layer.recordingName) {
        return 1;
    }
    if (layer.listCallBytes + size > GL_IMMEDIATE_LIST_CALL_BYTES) {
        debugLog(LOG_ERROR, "Display list %u: a call not recorded, display lists hold %lu bytes of calls at most",
                 layer.recordingName, (unsigned long)GL_IMMEDIATE_LIST_CALL_BYTES);
        return layer.recordingMode == GL_COMPILE_AND_EXECUTE;
    }
    DisplayList &list = layer.recording;
    Command command = {COMMAND_CALL, 0, list.arguments.size(), size, 0, replay, {}};
    const uint8_t *bytes = (const uint8_t *)arguments;
    list.arguments.insert(list.arguments.end(), bytes, bytes + size);
    list.commands.push_back(command);
    layer.listCallBytes += size;
    return layer.recordingMode == GL_COMPILE_AND_EXECUTE;
}

static void runList(GLuint name);

// Draws a recorded batch, its vertices that take current attributes given the current ones.
static void runBatch(const DisplayList &list, const Command &command)
{
    const Vertex *vertices = &list.vertices[command.first];
    const uint8_t *takes = &list.takes[command.first];
    int anyTakes = 0;
    for (size_t i = 0; i < command.count && !anyTakes; i++) {
        anyTakes = takes[i] != 0;
    }
    if (anyTakes) {
        std::vector<Vertex> filled(vertices, vertices + command.count);
        for (size_t i = 0; i < command.count; i++) {
            Vertex &vertex = filled[i];
            if (takes[i] & TAKES_COLOR) {
                memcpy(vertex.color, layer.current.color, sizeof(vertex.color));
            }
            if (takes[i] & TAKES_NORMAL) {
                memcpy(vertex.normal, layer.current.normal, sizeof(vertex.normal));
            }
            for (unsigned unit = 0; unit < GL_IMMEDIATE_TEXTURE_UNITS; unit++) {
                if (takes[i] & (TAKES_TEX_COORD << unit)) {
                    memcpy(vertex.texCoord[unit], layer.current.texCoord[unit], sizeof(vertex.texCoord[unit]));
                }
            }
        }
        drawList(command.mode, filled.data(), filled.size());
    } else {
        drawList(command.mode, vertices, command.count);
    }
}

// Runs one command of a list.
static void runCommand(const DisplayList &list, const Command &command)
{
    switch (command.kind) {
    case COMMAND_BATCH:
        runBatch(list, command);
        break;
    case COMMAND_CALL:
        command.replay(command.count ? &list.arguments[command.first] : nullptr);
        break;
    case COMMAND_CALL_LIST:
        runList(command.name);
        break;
    case COMMAND_CALL_LIST_BASE:
        runList(command.name + layer.listBase);
        break;
    case COMMAND_LIST_BASE:
        layer.listBase = command.name;
        break;
    case COMMAND_CURRENT:
        setCurrent((uint8_t)command.mode, command.name, command.values);
        sendCurrent();
        break;
    }
}

// Runs a list's commands, nested calls within the depth GL allows.
static void runList(GLuint name)
{
    auto found = layer.lists.find(name);
    if (found == layer.lists.end()) {
        return;  // GL ignores names that are not lists
    }
    if (layer.callDepth >= GL_IMMEDIATE_CALL_DEPTH) {
        debugLog(LOG_ERROR, "Display list %u not run: lists nest %d deep at most", name, GL_IMMEDIATE_CALL_DEPTH);
        return;
    }
    layer.callDepth++;
    // NOTE: recorded calls never add, delete or record lists (those calls run at once), so the
    // entry stays in place while its commands run.
    const DisplayList &list = found->second;
    for (size_t i = 0; i < list.commands.size(); i++) {
        runCommand(list, list.commands[i]);
    }
    layer.callDepth--;
}

// Records a call of a list into the list being compiled; returns 1 when it runs now too.
static int recordListCall(CommandKind kind, GLuint name)
{
    if (!layer.recordingName) {
        return 1;
    }
    layer.recording.commands.push_back({kind, 0, 0, 0, name, nullptr, {}});
    return layer.recordingMode == GL_COMPILE_AND_EXECUTE;
}

void glImmediateCallList(GLuint list)
{
    if (layer.inBegin) {
        debugLog(LOG_ERROR, "glCallList %u refused between glBegin and glEnd", list);
        return;
    }
    if (recordListCall(COMMAND_CALL_LIST, list)) {
        runList(list);
    }
}

// The list name at index of an array of the given type; returns 0 for an unknown type.
static int listName(GLenum type, const GLvoid *lists, GLsizei index, GLuint *name)
{
    const uint8_t *bytes = (const uint8_t *)lists;
    switch (type) {
    case GL_BYTE: *name = (GLuint)(GLint)((const GLbyte *)lists)[index]; return 1;
    case GL_UNSIGNED_BYTE: *name = bytes[index]; return 1;
    case GL_SHORT: *name = (GLuint)(GLint)((const GLshort *)lists)[index]; return 1;
    case GL_UNSIGNED_SHORT: *name = ((const GLushort *)lists)[index]; return 1;
    case GL_INT: *name = (GLuint)((const GLint *)lists)[index]; return 1;
    case GL_UNSIGNED_INT: *name = ((const GLuint *)lists)[index]; return 1;
    case GL_FLOAT: *name = (GLuint)((const GLfloat *)lists)[index]; return 1;
    case GL_2_BYTES: *name = (GLuint)(bytes[2 * index] << 8 | bytes[2 * index + 1]); return 1;
    case GL_3_BYTES:
        *name = (GLuint)(bytes[3 * index] << 16 | bytes[3 * index + 1] << 8 | bytes[3 * index + 2]);
        return 1;
    case GL_4_BYTES:
        *name = (GLuint)bytes[4 * index] << 24 | (GLuint)(bytes[4 * index + 1] << 16 | bytes[4 * index + 2] << 8 |
                                                         bytes[4 * index + 3]);
        return 1;
    default: return 0;
    }
}

void glImmediateCallLists(GLsizei n, GLenum type, const GLvoid *lists)
{
    if (layer.inBegin || n < 0 || (n > 0 && !lists)) {
        debugLog(LOG_ERROR, "glCallLists refused: %d names%s", (int)n, layer.inBegin ? " between glBegin and glEnd" : "");
        return;
    }
    for (GLsizei i = 0; i < n; i++) {
        GLuint name = 0;
        if (!listName(type, lists, i, &name)) {
            debugLog(LOG_ERROR, "glCallLists refused: type 0x%x", type);
            return;
        }
        if (recordListCall(COMMAND_CALL_LIST_BASE, name)) {
            runList(name + layer.listBase);
        }
    }
}

void glImmediateListBase(GLuint base)
{
    if (recordListCall(COMMAND_LIST_BASE, base)) {
        layer.listBase = base;
    }
}
