#include "system/javascript/bindings/opengl.h"

#include <cstring>
#include <vector>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/javascript/bindings/openGlBinding.h"

// GL keeps the selection and feedback buffers and writes into them until the next call
// replaces them, so they live here instead of on the stack of one call.
// The client arrays a script hands over in one call each, copied into memory GL reads from at a draw.
struct KeptArray {
    GLenum array;            // the client array
    GLenum pointerName;      // the query of its pointer
    int minimumSize;         // values per element, from …
    std::vector<GLfloat> values;
    int size;                // … to 4: the size last given
};

// The browser build registers the functions it cannot run as refusals.
static struct {
    int browserFunctionsOnly = openGlIsWebGl();  // refuse what the browser cannot run
    JsFunction refusals[GL_FUNCTION_COUNT];     // the table entries of the refused functions
    std::vector<const char *> refusedNames;     // the refused functions called so far (logged once)
    std::vector<GLuint> selectBuffer;
    std::vector<GLfloat> feedbackBuffer;
    KeptArray arrays[3] = {
        {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, 2, {}, 0},
        {GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, 3, {}, 0},
        {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_POINTER, 1, {}, 0},
    };
} kept;

// The OpenGL 1.1 function tables, in the order of their function numbers.
static const struct {
    const JsFunction *functions;
    size_t count;
} GL_FUNCTION_TABLES[] = {
    {GL_FUNCTIONS_A_TO_L, GL_FUNCTION_COUNT_A_TO_L},
    {GL_FUNCTIONS_M_TO_Z, GL_FUNCTION_COUNT_M_TO_Z},
};

// Version flags scripts can test like the constants.
static const char *const GL_VERSION_NAMES[] = {"GL_VERSION_1_1", "GL_VERSION_1_2", "GL_VERSION_1_3"};

// Returns the buffer size argument at index when it is valid and the buffer argument is an
// array; -1 after logging otherwise.
static int keptBufferSize(duk_context *ctx, duk_idx_t sizeIndex, duk_idx_t bufferIndex)
{
    if (!duk_is_array(ctx, bufferIndex)) {
        openGlRefuseArray(ctx, bufferIndex);
        return -1;
    }
    return openGlCheckedCount(ctx, "size", jsGetInt(ctx, sizeIndex), MAX_SCRIPT_ARRAY_ELEMENTS);
}

// Offers GL a new buffer through give and keeps it when GL took it; GL refuses a new buffer
// while it is still writing the old one, which then stays.
template <typename T, typename Give>
static void keepBuffer(std::vector<T> &current, int size, GLenum pointerName, Give give)
{
    std::vector<T> offered((size_t)size + 1);
    give(offered.data());
    GLvoid *taken = nullptr;
    glGetPointerv(pointerName, &taken);
    if (taken == offered.data()) {
        current.swap(offered);
    }
}

// Gives GL a selection buffer of size names that outlives the call.
duk_ret_t duk_glSelectBuffer(duk_context *ctx)
{
    int size = keptBufferSize(ctx, 0, 1);
    if (size < 0) {
        return 0;
    }
    keepBuffer(kept.selectBuffer, size, GL_SELECTION_BUFFER_POINTER,
               [size](GLuint *buffer) { glSelectBuffer(size, buffer); });
    return 0;
}

// Gives GL a feedback buffer of size values that outlives the call.
duk_ret_t duk_glFeedbackBuffer(duk_context *ctx)
{
    int size = keptBufferSize(ctx, 0, 2);
    if (size < 0) {
        return 0;
    }
    GLenum type = jsGetUint(ctx, 1);
    keepBuffer(kept.feedbackBuffer, size, GL_FEEDBACK_BUFFER_POINTER,
               [size, type](GLfloat *buffer) { glFeedbackBuffer(size, type, buffer); });
    return 0;
}

// An enabled client array and the queries that tell where its data lives.
struct ClientArray {
    GLenum array;
    GLenum pointer;
    GLenum bufferBinding;
};

static const ClientArray CLIENT_ARRAYS[] = {
    {GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_POINTER, GL_VERTEX_ARRAY_BUFFER_BINDING},
    {GL_NORMAL_ARRAY, GL_NORMAL_ARRAY_POINTER, GL_NORMAL_ARRAY_BUFFER_BINDING},
    {GL_COLOR_ARRAY, GL_COLOR_ARRAY_POINTER, GL_COLOR_ARRAY_BUFFER_BINDING},
    {GL_INDEX_ARRAY, GL_INDEX_ARRAY_POINTER, GL_INDEX_ARRAY_BUFFER_BINDING},
    {GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_POINTER, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING},
    {GL_EDGE_FLAG_ARRAY, GL_EDGE_FLAG_ARRAY_POINTER, GL_EDGE_FLAG_ARRAY_BUFFER_BINDING},
};
static_assert(sizeof(CLIENT_ARRAYS) / sizeof(CLIENT_ARRAYS[0]) == 6, "every OpenGL 1.1 client array");

// Returns 1 when every enabled client array has data; else logs the call as refused.
// NOTE: scripts can enable client arrays but cannot point them anywhere, and GL would read
// an enabled array without data from address 0.
static int clientArraysHaveData(duk_context *ctx)
{
    for (const ClientArray &client : CLIENT_ARRAYS) {
        if (!glIsEnabled(client.array)) {
            continue;
        }
        GLvoid *data = nullptr;
        GLint buffer = 0;
        glGetPointerv(client.pointer, &data);
        glGetIntegerv(client.bufferBinding, &buffer);
        if (!data && !buffer) {
            debugLog(LOG_ERROR, "%s: client array 0x%X is enabled without data, call ignored",
                     jsCurrentFunctionName(ctx), client.array);
            return 0;
        }
    }
    return 1;
}

// Returns 1 when every enabled array that points at values a script handed over holds elements
// first … end - 1; else logs the call as refused.
static int keptArraysHold(duk_context *ctx, long long first, long long end)
{
    for (const KeptArray &array : kept.arrays) {
        GLvoid *data = nullptr;
        glGetPointerv(array.pointerName, &data);
        if (!data || data != (GLvoid *)array.values.data() || !glIsEnabled(array.array)) {
            continue;
        }
        long long elements = (long long)array.values.size() / array.size;
        if (first < 0 || end > elements) {
            debugLog(LOG_ERROR, "%s: client array 0x%X holds %lld elements, %lld asked, call ignored",
                     jsCurrentFunctionName(ctx), array.array, elements, end);
            return 0;
        }
    }
    return 1;
}

// Draws from the client arrays when they all have data, and enough of it.
duk_ret_t duk_glDrawArrays(duk_context *ctx)
{
    if (jsCheckCount(jsCurrentFunctionName(ctx), "count", jsGetInt(ctx, 2), JS_MAX_COUNT) < 0 ||
        jsCheckCount(jsCurrentFunctionName(ctx), "first", jsGetInt(ctx, 1), JS_MAX_COUNT) < 0) {
        return 0;
    }
    long long end = (long long)jsGetInt(ctx, 1) + jsGetInt(ctx, 2);
    return clientArraysHaveData(ctx) && keptArraysHold(ctx, 0, end) ? glBinding<glDrawArrays, Plain>(ctx) : 0;
}

// Copies a script's values for one client array and points the array at the copy.
static duk_ret_t keepClientArray(duk_context *ctx, KeptArray *array)
{
    const char *function = jsCurrentFunctionName(ctx);
    int size = 0;
    size_t length = 0;
    if (!jsCheckInteger(ctx, 0, function, array->minimumSize, 4, &size)) {
        return 0;
    }
    if (jsArrayKind(ctx, 1, &length) != JS_ARRAY_NONE &&
        jsCheckCount(function, "values", (long long)length, MAX_SCRIPT_ARRAY_ELEMENTS) < 0) {
        return 0;
    }
    // NOTE: read into the value stack first: an element getter that throws leaves nothing behind.
    float *values = (float *)duk_push_fixed_buffer(ctx, (length ? length : 1) * sizeof(float));
    if (!jsCheckFloats(ctx, 1, function, length, values)) {
        return 0;
    }
    std::vector<GLfloat> copy(values, values + length);
    if (glBindBufferARB) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    GLvoid *pointer = copy.empty() ? nullptr : copy.data();
    if (array->array == GL_VERTEX_ARRAY) {
        glVertexPointer(size, GL_FLOAT, 0, pointer);
    } else if (array->array == GL_COLOR_ARRAY) {
        glColorPointer(size, GL_FLOAT, 0, pointer);
    } else {
        glTexCoordPointer(size, GL_FLOAT, 0, pointer);
    }
    array->values.swap(copy);
    array->size = size;
    return 0;
}

duk_ret_t duk_glVertexPointerFloats(duk_context *ctx)
{
    return keepClientArray(ctx, &kept.arrays[0]);
}

duk_ret_t duk_glColorPointerFloats(duk_context *ctx)
{
    return keepClientArray(ctx, &kept.arrays[1]);
}

duk_ret_t duk_glTexCoordPointerFloats(duk_context *ctx)
{
    return keepClientArray(ctx, &kept.arrays[2]);
}

// The client-array functions scripts have in place of the pointer entry points.
static const JsFunction ARRAY_FUNCTIONS[] = {
    {"glVertexPointerFloats", duk_glVertexPointerFloats, 2,
     "size: 2 … 4, values: Float32Array, Float64Array or array",
     "nothing",
     "glVertexPointer(size, GL_FLOAT, 0, values) on a copy the engine keeps until the next call",
     "a size outside 2 … 4, a value that is not such an array, or more than 1048576 values is refused with one line; glDrawArrays and glArrayElement are refused with one line beyond the copied elements"},
    {"glColorPointerFloats", duk_glColorPointerFloats, 2,
     "size: 3 or 4, values: Float32Array, Float64Array or array",
     "nothing",
     "glColorPointer(size, GL_FLOAT, 0, values) on a copy the engine keeps until the next call",
     "a size outside 3 … 4, a value that is not such an array, or more than 1048576 values is refused with one line; glDrawArrays and glArrayElement are refused with one line beyond the copied elements"},
    {"glTexCoordPointerFloats", duk_glTexCoordPointerFloats, 2,
     "size: 1 … 4, values: Float32Array, Float64Array or array",
     "nothing",
     "glTexCoordPointer(size, GL_FLOAT, 0, values) on a copy the engine keeps until the next call",
     "a size outside 1 … 4, a value that is not such an array, or more than 1048576 values is refused with one line; glDrawArrays and glArrayElement are refused with one line beyond the copied elements"},
};

// Returns the points of a grid range i1 … i2 (both included; an empty range has none).
static long long gridPoints(duk_context *ctx, duk_idx_t first)
{
    long long i1 = jsGetInt(ctx, first), i2 = jsGetInt(ctx, first + 1);
    return i2 >= i1 ? i2 - i1 + 1 : 0;
}

// Evaluates a one-dimensional grid of at most as many points as a script may draw at once.
duk_ret_t duk_glEvalMesh1(duk_context *ctx)
{
    if (jsCheckCount(jsCurrentFunctionName(ctx), "grid points", gridPoints(ctx, 1), JS_MAX_COUNT) < 0) {
        return 0;
    }
    return glBinding<glEvalMesh1, Plain>(ctx);
}

// Evaluates a two-dimensional grid of at most as many points as a script may draw at once.
duk_ret_t duk_glEvalMesh2(duk_context *ctx)
{
    if (jsCheckCount(jsCurrentFunctionName(ctx), "grid points", gridPoints(ctx, 1) * gridPoints(ctx, 3),
                     JS_MAX_COUNT) < 0) {
        return 0;
    }
    return glBinding<glEvalMesh2, Plain>(ctx);
}

// Draws one element of the client arrays when they all have data.
duk_ret_t duk_glArrayElement(duk_context *ctx)
{
    return clientArraysHaveData(ctx) && keptArraysHold(ctx, jsGetInt(ctx, 0), (long long)jsGetInt(ctx, 0) + 1)
               ? glBinding<glArrayElement, Plain>(ctx)
               : 0;
}

// Creates display list names, at most as many as a script may size; GL would set each one up.
duk_ret_t duk_glGenLists(duk_context *ctx)
{
    if (openGlCheckedCount(ctx, "range", jsGetInt(ctx, 0), MAX_SCRIPT_ARRAY_ELEMENTS) < 0) {
        duk_push_uint(ctx, 0);
        return 1;
    }
    return glBinding<glGenLists, Plain>(ctx);
}

// Deletes a range of display lists, at most as many as a script may size; GL visits each one.
duk_ret_t duk_glDeleteLists(duk_context *ctx)
{
    if (openGlCheckedCount(ctx, "range", jsGetInt(ctx, 1), MAX_SCRIPT_ARRAY_ELEMENTS) < 0) {
        return 0;
    }
    return glBinding<glDeleteLists, Plain>(ctx);
}

// Returns 1 for the functions that set only current vertex attributes, materials or the texture
// environment: state no engine draw caches or leaves in place, so a colour set between two
// drawTexture calls keeps the texture state in place.
static int setsOnlyCurrentState(const char *name)
{
    static const char *const PREFIXES[] = {"glColor3", "glColor4", "glNormal3", "glTexCoord1", "glTexCoord2",
                                           "glTexCoord3", "glTexCoord4", "glMultiTexCoord", "glTexEnv",
                                           "glMaterial"};
    for (const char *prefix : PREFIXES) {
        if (strncmp(name, prefix, strlen(prefix)) == 0) {
            return 1;
        }
    }
    return 0;
}

// A script function the browser cannot run: one line naming it the first time, then nothing.
static duk_ret_t refuseInBrowser(duk_context *ctx)
{
    const char *name = jsCurrentFunctionName(ctx);
    for (const char *refused : kept.refusedNames) {
        if (strcmp(refused, name) == 0) {
            return 0;
        }
    }
    kept.refusedNames.push_back(name);
    debugLog(LOG_ERROR, "%s is not available in the browser: the call is ignored", name);
    return 0;
}

void bindingsOpenGlBrowserFunctionsOnly(int on)
{
    kept.browserFunctionsOnly = on;
    kept.refusedNames.clear();
}

// Registers the OpenGL 1.1 functions, then the constants and version flags, on the global object.
void bindingsOpenGlRegister(duk_context *ctx)
{
    duk_push_global_object(ctx);
    size_t refusals = 0;
    for (const auto &table : GL_FUNCTION_TABLES) {
        for (size_t i = 0; i < table.count; i++) {
            const JsFunction *function = &table.functions[i];
            if (kept.browserFunctionsOnly && !openGlRunsInBrowser(function->name)) {
                kept.refusals[refusals] = *function;
                kept.refusals[refusals].function = refuseInBrowser;
                function = &kept.refusals[refusals++];
            }
            if (setsOnlyCurrentState(function->name)) {
                jsRegisterFunctions(ctx, function, 1);
            } else {
                jsRegisterRawGlFunctions(ctx, function, 1);
            }
        }
    }
    jsRegisterRawGlFunctions(ctx, ARRAY_FUNCTIONS);
    for (size_t i = 0; i < GL_CONSTANT_COUNT; i++) {
        duk_push_uint(ctx, GL_CONSTANTS[i].value);
        duk_put_prop_string(ctx, -2, GL_CONSTANTS[i].name);
    }
    for (const char *name : GL_VERSION_NAMES) {
        duk_push_uint(ctx, 1);
        duk_put_prop_string(ctx, -2, name);
    }
    duk_pop(ctx);
}
