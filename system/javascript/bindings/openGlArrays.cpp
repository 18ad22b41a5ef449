// Element counts of the OpenGL script functions' array arguments: how many values each entry
// point reads or writes, decided from its other arguments and, where GL decides, from GL state.
#include <cinttypes>
#include <cstdio>

#include "system/debug/debug.h"
#include "system/javascript/bindings/openGlBinding.h"

constexpr int MAX_PARAMETER_VALUES = 16;  // values of the largest parameter (a 4 x 4 matrix)
constexpr int MAX_MAP_COMPONENTS = 4;     // values of one evaluator control point at most
// Names beyond OpenGL 1.1 that GL may still answer with several values.
constexpr GLenum GL_CURRENT_SECONDARY_COLOR_VALUE = 0x8459;
constexpr GLenum GL_TEXTURE_SWIZZLE_RGBA_VALUE = 0x8E46;
constexpr GLenum GL_NUM_PROGRAM_BINARY_FORMATS_VALUE = 0x87FE;
constexpr GLenum GL_PROGRAM_BINARY_FORMATS_VALUE = 0x87FF;
constexpr GLenum GL_SHADER_BINARY_FORMATS_VALUE = 0x8DF8;
constexpr GLenum GL_NUM_SHADER_BINARY_FORMATS_VALUE = 0x8DF9;

// A parameter name and the number of values it carries.
struct GlValueCount {
    GLenum name;
    int count;
};

// Every parameter name of more than one value: lights, materials, fog, texturing and state queries.
static const GlValueCount PARAMETER_VALUES[] = {
    {GL_AMBIENT, 4}, {GL_DIFFUSE, 4}, {GL_SPECULAR, 4}, {GL_POSITION, 4}, {GL_SPOT_DIRECTION, 3},
    {GL_EMISSION, 4}, {GL_AMBIENT_AND_DIFFUSE, 4}, {GL_COLOR_INDEXES, 3}, {GL_LIGHT_MODEL_AMBIENT, 4},
    {GL_FOG_COLOR, 4}, {GL_TEXTURE_ENV_COLOR, 4}, {GL_OBJECT_PLANE, 4}, {GL_EYE_PLANE, 4},
    {GL_TEXTURE_BORDER_COLOR, 4}, {GL_ACCUM_CLEAR_VALUE, 4}, {GL_COLOR_CLEAR_VALUE, 4},
    {GL_COLOR_WRITEMASK, 4}, {GL_CURRENT_COLOR, 4}, {GL_CURRENT_NORMAL, 3}, {GL_CURRENT_RASTER_COLOR, 4},
    {GL_CURRENT_RASTER_POSITION, 4}, {GL_CURRENT_RASTER_TEXTURE_COORDS, 4}, {GL_CURRENT_TEXTURE_COORDS, 4},
    {GL_DEPTH_RANGE, 2}, {GL_LINE_WIDTH_RANGE, 2}, {GL_MAP1_GRID_DOMAIN, 2}, {GL_MAP2_GRID_DOMAIN, 4},
    {GL_MAP2_GRID_SEGMENTS, 2}, {GL_MAX_VIEWPORT_DIMS, 2}, {GL_MODELVIEW_MATRIX, 16}, {GL_POINT_SIZE_RANGE, 2},
    {GL_POLYGON_MODE, 2}, {GL_PROJECTION_MATRIX, 16}, {GL_SCISSOR_BOX, 4}, {GL_TEXTURE_MATRIX, 16},
    {GL_VIEWPORT, 4}, {GL_BLEND_COLOR, 4}, {GL_COLOR_MATRIX, 16}, {GL_ALIASED_POINT_SIZE_RANGE, 2},
    {GL_ALIASED_LINE_WIDTH_RANGE, 2}, {GL_TRANSPOSE_MODELVIEW_MATRIX, 16}, {GL_TRANSPOSE_PROJECTION_MATRIX, 16},
    {GL_TRANSPOSE_TEXTURE_MATRIX, 16}, {GL_TRANSPOSE_COLOR_MATRIX, 16}, {GL_CURRENT_SECONDARY_COLOR_VALUE, 4},
    {GL_TEXTURE_SWIZZLE_RGBA_VALUE, 4},
};
static_assert(sizeof PARAMETER_VALUES / sizeof PARAMETER_VALUES[0] == 46, "parameter value counts");

// State lists whose length GL gives under another name.
static const GlValueCount COUNTED_STATE[] = {
    {GL_COMPRESSED_TEXTURE_FORMATS, GL_NUM_COMPRESSED_TEXTURE_FORMATS},
    {GL_PROGRAM_BINARY_FORMATS_VALUE, GL_NUM_PROGRAM_BINARY_FORMATS_VALUE},
    {GL_SHADER_BINARY_FORMATS_VALUE, GL_NUM_SHADER_BINARY_FORMATS_VALUE},
};
static_assert(sizeof COUNTED_STATE / sizeof COUNTED_STATE[0] == 3, "counted state lists");

// Values of one control point of GL_MAP1_COLOR_4 … GL_MAP1_VERTEX_4 (and the same GL_MAP2_ names).
static const int MAP_COMPONENTS[] = {4, 1, 3, 1, 2, 3, 4, 3, 4};
static_assert(sizeof MAP_COMPONENTS / sizeof MAP_COMPONENTS[0] == GL_MAP1_VERTEX_4 - GL_MAP1_COLOR_4 + 1,
              "GL_MAP1_COLOR_4 … GL_MAP1_VERTEX_4");

void openGlRefuseArray(duk_context *ctx, duk_idx_t index)
{
    jsRefuseArgument(ctx, index, jsCurrentFunctionName(ctx), "an array");
}

// Logs the refusal of a call whose array sizes changed while the script arrays were read.
void openGlRefuseChangedSize(duk_context *ctx, duk_idx_t index)
{
    debugLog(LOG_ERROR, "%s: reading argument %d changed the number of values it needs, call ignored",
             jsCurrentFunctionName(ctx), (int)index + 1);
}

// Refuses script-given counts outside 0 … maximum.
int openGlCheckedCount(duk_context *ctx, const char *what, int count, int maximum)
{
    return (int)jsCheckCount(jsCurrentFunctionName(ctx), what, count, maximum);
}

// Returns a computed element count when it is within the engine's limit, else logs it and returns -1.
static int checkedElements(duk_context *ctx, int64_t elements)
{
    if (elements > MAX_SCRIPT_ARRAY_ELEMENTS) {
        debugLog(LOG_ERROR, "%s: the arguments span %" PRId64 " array elements, more than %d, call ignored",
                 jsCurrentFunctionName(ctx), elements, MAX_SCRIPT_ARRAY_ELEMENTS);
        return -1;
    }
    return (int)elements;
}

// Looks a parameter name up; names of one value are not listed.
int openGlParameterValues(GLenum name)
{
    for (const GlValueCount &entry : PARAMETER_VALUES) {
        if (entry.name == name) {
            return entry.count;
        }
    }
    return 1;
}

// Sizes a state query, asking GL for the length of the lists it counts.
int openGlStateValues(GLenum name)
{
    for (const GlValueCount &entry : COUNTED_STATE) {
        if (entry.name == name) {
            GLint count = 0;
            glGetIntegerv((GLenum)entry.count, &count);
            return count > 0 ? count : 1;
        }
    }
    return openGlParameterValues(name);
}

// Asks GL for the current size of a pixel map; 1 for a name that is not one.
int openGlPixelMapValues(GLenum map)
{
    if (map < GL_PIXEL_MAP_I_TO_I || map > GL_PIXEL_MAP_A_TO_A) {
        return 1;
    }
    GLint size = 0;
    glGetIntegerv(GL_PIXEL_MAP_I_TO_I_SIZE + (map - GL_PIXEL_MAP_I_TO_I), &size);
    return size > 0 ? size : 1;
}

// Returns 1 for the GL_MAP1_ names, 2 for the GL_MAP2_ names, 0 for any other.
static int mapDimensions(GLenum target)
{
    if (target >= GL_MAP1_COLOR_4 && target <= GL_MAP1_VERTEX_4) {
        return 1;
    }
    return target >= GL_MAP2_COLOR_4 && target <= GL_MAP2_VERTEX_4 ? 2 : 0;
}

// Values of one control point of a map; the most any map has when GL knows a name the engine does not.
static int mapComponents(GLenum target)
{
    switch (mapDimensions(target)) {
    case 1:
        return MAP_COMPONENTS[target - GL_MAP1_COLOR_4];
    case 2:
        return MAP_COMPONENTS[target - GL_MAP2_COLOR_4];
    default:
        return MAX_MAP_COMPONENTS;
    }
}

// Elements from the first control point to the end of the last along one direction of a map.
static int64_t mapSpan(int order, int stride, int components)
{
    return (int64_t)(order > 1 ? order - 1 : 0) * (stride > components ? stride : components);
}

// Sizes glMap1*(target, u1, u2, stride, order, points).
int openGlMap1Points(duk_context *ctx)
{
    int components = mapComponents(jsGetUint(ctx, 0));
    return checkedElements(ctx, mapSpan(jsGetInt(ctx, 4), jsGetInt(ctx, 3), components) + components);
}

// Sizes glMap2*(target, u1, u2, ustride, uorder, v1, v2, vstride, vorder, points).
int openGlMap2Points(duk_context *ctx)
{
    int components = mapComponents(jsGetUint(ctx, 0));
    int64_t uSpan = mapSpan(jsGetInt(ctx, 4), jsGetInt(ctx, 3), components);
    int64_t vSpan = mapSpan(jsGetInt(ctx, 8), jsGetInt(ctx, 7), components);
    return checkedElements(ctx, uSpan + vSpan + components);
}

// Sizes glGetMap*(target, query, v); the coefficients by the map's current order.
int openGlMapValues(GLenum target, GLenum query)
{
    // A name GL knows but the engine does not is sized as the largest two-dimensional map.
    int dimensions = mapDimensions(target) ? mapDimensions(target) : 2;
    switch (query) {
    case GL_ORDER:
        return dimensions;
    case GL_DOMAIN:
        return 2 * dimensions;
    case GL_COEFF: {
        GLint order[2] = {0, 0};
        glGetMapiv(target, GL_ORDER, order);
        int uOrder = order[0] > 1 ? order[0] : 1;
        int vOrder = dimensions == 2 && order[1] > 1 ? order[1] : 1;
        return uOrder * vOrder * mapComponents(target);
    }
    default:
        return 1;
    }
}

// Sizes a bitmap in client memory by GL's pixel store rules for one-bit pixels.
int openGlBitmapBytes(duk_context *ctx, int width, int height, bool pack)
{
    if (width < 0 || height < 0) {
        debugLog(LOG_ERROR, "%s: size %d x %d is out of range, call ignored", jsCurrentFunctionName(ctx), width,
                 height);
        return -1;
    }
    GLint rowLength = 0, skipRows = 0, skipPixels = 0, alignment = 1;
    glGetIntegerv(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, &skipPixels);
    glGetIntegerv(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, &alignment);
    if (width == 0 || height == 0) {
        return 0;
    }
    // Rows start every rowLength (or width) bits rounded up to the alignment; each row reads width
    // bits from skipPixels bits into its row.
    int64_t rowBytes = ((int64_t)(rowLength > 0 ? rowLength : width) + 7) / 8;
    alignment = alignment > 0 ? alignment : 1;
    int64_t rowStride = (rowBytes + alignment - 1) / alignment * alignment;
    int64_t lastRowBytes = ((int64_t)skipPixels + width + 7) / 8;
    return checkedElements(ctx, ((int64_t)skipRows + height - 1) * rowStride + lastRowBytes);
}
