// One script function per OpenGL 1.1 entry point, derived from the entry point's own
// signature: every parameter is converted from its script argument by its GL type, array
// parameters get a buffer of the size the entry point reads or writes, and the result is
// pushed by its type. The array rules below say how many elements each array holds.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#include "system/javascript/javascript.h"

constexpr int GL_INLINE_ELEMENTS = 16;  // elements of an array argument kept on the C stack
constexpr int MAX_SCRIPT_ARRAY_ELEMENTS = JS_MAX_COUNT;  // elements of the largest buffer a script may size
constexpr size_t GL_FUNCTION_COUNT_A_TO_L = 152;  // script functions glAccum … glLogicOp
constexpr size_t GL_FUNCTION_COUNT_M_TO_Z = 166;  // script functions glMap1d … glViewport
constexpr size_t GL_FUNCTION_COUNT = 318;         // every OpenGL 1.1 script function
static_assert(GL_FUNCTION_COUNT_A_TO_L + GL_FUNCTION_COUNT_M_TO_Z == GL_FUNCTION_COUNT, "function tables");

constexpr size_t GL_BROWSER_FUNCTION_COUNT = 196;  // script functions the browser build runs

// Returns 1 when the browser build runs the script function of that name (WebGL, the toolchain's
// GL emulation or the engine's own layer carries it), 0 when the browser refuses it.
int openGlRunsInBrowser(const char *name);

// The OpenGL 1.1 script functions, in alphabetical order, in two tables.
extern const JsFunction GL_FUNCTIONS_A_TO_L[];
extern const JsFunction GL_FUNCTIONS_M_TO_Z[];

// One OpenGL constant: its script name and value.
struct GlConstant {
    const char *name;
    GLuint value;
};
constexpr size_t GL_CONSTANT_COUNT = 528;  // OpenGL 1.1 enumerants and bit masks, GL_2D … GL_ZOOM_Y
// The OpenGL 1.1 constants, in alphabetical order.
extern const GlConstant GL_CONSTANTS[];

// Logs that argument index of the running function is not an array.
void openGlRefuseArray(duk_context *ctx, duk_idx_t index);
// Logs that reading the array argument at index changed the state that sizes it.
void openGlRefuseChangedSize(duk_context *ctx, duk_idx_t index);
// Returns a script-given element count when it lies in 0 … maximum, else logs it and returns -1.
int openGlCheckedCount(duk_context *ctx, const char *what, int count, int maximum);
// Returns the number of values a parameter name carries (GL_DIFFUSE 4, GL_SPOT_DIRECTION 3 …), else 1.
int openGlParameterValues(GLenum name);
// Returns the number of values a state query (glGet*v) writes for a parameter name.
int openGlStateValues(GLenum name);
// Returns the number of values glGetPixelMap* writes for a pixel map.
int openGlPixelMapValues(GLenum map);
// Returns the number of control point elements glMap1* reads (arguments at their positions).
int openGlMap1Points(duk_context *ctx);
// Returns the number of control point elements glMap2* reads.
int openGlMap2Points(duk_context *ctx);
// Returns the number of values glGetMap* writes for a map and a query.
int openGlMapValues(GLenum target, GLenum query);
// Returns the bytes a bitmap of width x height bits spans in client memory under the current
// unpack (or pack) pixel store state, or -1 after logging a size beyond the engine's limit.
int openGlBitmapBytes(duk_context *ctx, int width, int height, bool pack);
// glSelectBuffer and glFeedbackBuffer: buffers that GL keeps after the call.
duk_ret_t duk_glSelectBuffer(duk_context *ctx);
duk_ret_t duk_glFeedbackBuffer(duk_context *ctx);
// glDrawArrays and glArrayElement: refused while an enabled client array has no data, or for
// more vertices than a script may draw at once.
duk_ret_t duk_glDrawArrays(duk_context *ctx);
duk_ret_t duk_glArrayElement(duk_context *ctx);
// glEvalMesh1 and glEvalMesh2: grids beyond what a script may size are refused.
duk_ret_t duk_glEvalMesh1(duk_context *ctx);
duk_ret_t duk_glEvalMesh2(duk_context *ctx);
// glGenLists and glDeleteLists: ranges beyond what a script may size are refused.
duk_ret_t duk_glGenLists(duk_context *ctx);
duk_ret_t duk_glDeleteLists(duk_context *ctx);

constexpr int POLYGON_STIPPLE_SIZE = 32;  // pixels of a side of the polygon stipple pattern

// Array rules. BOOLEANS marks GLboolean parameters (and arrays of GLboolean) by position, since
// GLboolean and GLubyte are the same C type; count() gives the elements of the array parameter
// at a position, or -1 after logging why the call is refused.

// No array parameters.
template <unsigned BOOLEAN_MASK = 0>
struct Scalars {
    static constexpr unsigned BOOLEANS = BOOLEAN_MASK;
    static constexpr bool HAS_ARRAYS = false;
    static constexpr const char *ARRAYS = nullptr;
    static int count(duk_context *, duk_idx_t) { return 0; }
};
using Plain = Scalars<>;

// A text built at compile time.
template <size_t N>
struct GlText {
    char text[N] = {};
};

// "N elements" for the script reference.
template <int N>
struct ElementsText {
    static_assert(N > 0 && N < 100, "two digits at most");
    static constexpr GlText<16> build()
    {
        GlText<16> built{};
        const char *words = " elements";
        size_t at = 0;
        if (N >= 10) {
            built.text[at++] = (char)('0' + N / 10);
        }
        built.text[at++] = (char)('0' + N % 10);
        for (size_t i = 0; words[i]; i++) {
            built.text[at++] = words[i];
        }
        return built;
    }
    static constexpr GlText<16> VALUE = build();
};

// Base of the rules for entry points with array parameters.
template <unsigned BOOLEAN_MASK = 0>
struct ArrayRule {
    static constexpr unsigned BOOLEANS = BOOLEAN_MASK;
    static constexpr bool HAS_ARRAYS = true;
};

// Every array holds N elements (vectors, matrices, planes).
template <int N, unsigned BOOLEAN_MASK = 0>
struct Elements : ArrayRule<BOOLEAN_MASK> {
    static constexpr const char *ARRAYS = ElementsText<N>::VALUE.text;
    static int count(duk_context *, duk_idx_t) { return N; }
};

// The array holds the values of the parameter name at position NAME (glLightfv, glGetTexEnviv …).
template <int NAME>
struct ByParameterName : ArrayRule<> {
    static constexpr const char *ARRAYS = "as many values as the parameter name takes (4 for GL_DIFFUSE …)";
    static int count(duk_context *ctx, duk_idx_t) { return openGlParameterValues(jsGetUint(ctx, NAME)); }
};

// The array receives the state named at position 0 (glGetBooleanv … glGetIntegerv).
template <unsigned BOOLEAN_MASK = 0>
struct ByStateName : ArrayRule<BOOLEAN_MASK> {
    static constexpr const char *ARRAYS = "as many values as the queried state has";
    static int count(duk_context *ctx, duk_idx_t) { return openGlStateValues(jsGetUint(ctx, 0)); }
};

// Every array holds n texture names or values, n at position 0.
template <unsigned BOOLEAN_MASK = 0>
struct TextureNames : ArrayRule<BOOLEAN_MASK> {
    static constexpr const char *ARRAYS = "n, the first argument";
    static int count(duk_context *ctx, duk_idx_t)
    {
        return openGlCheckedCount(ctx, "n", jsGetInt(ctx, 0), MAX_SCRIPT_ARRAY_ELEMENTS);
    }
};

// glPixelMap*: mapsize values, mapsize at position 1.
struct PixelMapIn : ArrayRule<> {
    static constexpr const char *ARRAYS = "mapsize, the second argument";
    static int count(duk_context *ctx, duk_idx_t)
    {
        return openGlCheckedCount(ctx, "mapsize", jsGetInt(ctx, 1), MAX_SCRIPT_ARRAY_ELEMENTS);
    }
};

// glGetPixelMap*: the current size of the map at position 0.
struct PixelMapOut : ArrayRule<> {
    static constexpr const char *ARRAYS = "the current size of the pixel map";
    static int count(duk_context *ctx, duk_idx_t) { return openGlPixelMapValues(jsGetUint(ctx, 0)); }
};

// glMap1*: the control points that order and stride span.
struct Map1Points : ArrayRule<> {
    static constexpr const char *ARRAYS = "the control points that order and stride span";
    static int count(duk_context *ctx, duk_idx_t) { return openGlMap1Points(ctx); }
};

// glMap2*: the control points that both orders and strides span.
struct Map2Points : ArrayRule<> {
    static constexpr const char *ARRAYS = "the control points that both orders and strides span";
    static int count(duk_context *ctx, duk_idx_t) { return openGlMap2Points(ctx); }
};

// glGetMap*: coefficients, order or domain of the map at position 0, query at position 1.
struct MapValues : ArrayRule<> {
    static constexpr const char *ARRAYS = "the coefficients, order or domain of the map queried";
    static int count(duk_context *ctx, duk_idx_t)
    {
        return openGlMapValues(jsGetUint(ctx, 0), jsGetUint(ctx, 1));
    }
};

// glBitmap: the bitmap of width (position 0) x height (position 1) bits.
struct BitmapBytes : ArrayRule<> {
    static constexpr const char *ARRAYS = "the bytes of width x height bits under the unpack pixel store";
    static int count(duk_context *ctx, duk_idx_t)
    {
        return openGlBitmapBytes(ctx, jsGetInt(ctx, 0), jsGetInt(ctx, 1), false);
    }
};

// glPolygonStipple (PACK false) and glGetPolygonStipple (PACK true): the 32 x 32 bit pattern.
template <bool PACK>
struct StippleBytes : ArrayRule<> {
    static constexpr const char *ARRAYS = "the 128 bytes of the 32 x 32 bit pattern under the pixel store";
    static int count(duk_context *ctx, duk_idx_t)
    {
        return openGlBitmapBytes(ctx, POLYGON_STIPPLE_SIZE, POLYGON_STIPPLE_SIZE, PACK);
    }
};

// Narrows a script number to float; values beyond the float range become infinities.
inline float narrowToFloat(double value)
{
    if (value > FLT_MAX) {
        return INFINITY;
    }
    if (value < -FLT_MAX) {
        return -INFINITY;
    }
    return (float)value;
}

// Reads the script value at index as the GL type T, without coercion: a missing or non-number value
// is NaN for the float types and 0 for the integer types; integers are truncated toward zero,
// clamped to the 32-bit range (0 upwards when unsigned) and cut to the type's width.
template <typename T, bool BOOLEAN>
inline T scriptToGl(duk_context *ctx, duk_idx_t index)
{
    if constexpr (BOOLEAN) {
        return jsGetBoolean(ctx, index) ? GL_TRUE : GL_FALSE;
    } else if constexpr (std::is_same_v<T, float>) {
        return jsGetFloat(ctx, index);
    } else if constexpr (std::is_same_v<T, double>) {
        return jsGetNumber(ctx, index);
    } else if constexpr (std::is_unsigned_v<T>) {
        return (T)jsGetUint(ctx, index);
    } else {
        return (T)jsGetInt(ctx, index);
    }
}


// Pushes a GL value: GLboolean as a script boolean, every other type as a number.
template <typename T, bool BOOLEAN>
inline void pushGlValue(duk_context *ctx, T value)
{
    if constexpr (BOOLEAN) {
        duk_push_boolean(ctx, value != GL_FALSE);
    } else if constexpr (std::is_floating_point_v<T>) {
        duk_push_number(ctx, value);
    } else if constexpr (std::is_unsigned_v<T>) {
        duk_push_uint(ctx, value);
    } else {
        duk_push_int(ctx, value);
    }
}

// A scalar argument.
template <typename T, bool BOOLEAN>
struct GlArgument {
    T value;

    // Converts the script value at index.
    template <typename Rule>
    bool load(duk_context *ctx, duk_idx_t index)
    {
        value = scriptToGl<T, BOOLEAN>(ctx, index);
        return true;
    }
    // Nothing read here can have changed.
    template <typename Rule>
    bool unchanged(duk_context *, duk_idx_t) const
    {
        return true;
    }
    // The value the entry point receives.
    T get() const { return value; }
    // Scalars are not written back.
    void store(duk_context *, duk_idx_t) const {}
};

// An array argument: a buffer of at least GL_INLINE_ELEMENTS, filled from the script array (missing
// elements read as 0) and, when the entry point writes, copied back into it. Large buffers are
// interpreter buffers on the value stack, so a script error thrown while elements are read or
// written leaves nothing to free.
template <typename E, bool BOOLEAN>
struct GlArgument<E *, BOOLEAN> {
    using Element = std::remove_const_t<E>;
    static constexpr bool WRITES = !std::is_const_v<E>;
    Element inlineElements[GL_INLINE_ELEMENTS];
    Element *elements;
    int count;

    // Sizes the buffer by the rule and fills it from the script array at index; false when refused.
    template <typename Rule>
    bool load(duk_context *ctx, duk_idx_t index)
    {
        if (!duk_is_array(ctx, index)) {
            openGlRefuseArray(ctx, index);
            return false;
        }
        count = Rule::count(ctx, index);
        if (count < 0) {
            return false;
        }
        elements = inlineElements;
        if (count > GL_INLINE_ELEMENTS) {
            elements = (Element *)duk_push_fixed_buffer(ctx, sizeof(Element) * count);
        }
        memset(elements, 0, sizeof(Element) * (count > GL_INLINE_ELEMENTS ? count : GL_INLINE_ELEMENTS));
        int length = (int)std::min<duk_size_t>(duk_get_length(ctx, index), (duk_size_t)count);
        for (int i = 0; i < length; i++) {
            duk_get_prop_index(ctx, index, i);
            elements[i] = scriptToGl<Element, BOOLEAN>(ctx, -1);
            duk_pop(ctx);
        }
        return true;
    }
    // Reading elements may run script code (getters) that changes the GL state some sizes come
    // from; the call goes ahead only when the size still holds.
    template <typename Rule>
    bool unchanged(duk_context *ctx, duk_idx_t index) const
    {
        if (Rule::count(ctx, index) != count) {
            openGlRefuseChangedSize(ctx, index);
            return false;
        }
        return true;
    }
    // The buffer the entry point receives.
    E *get() const { return elements; }
    // Copies what the entry point wrote back into the script array at index.
    void store(duk_context *ctx, duk_idx_t index) const
    {
        if constexpr (WRITES) {
            for (int i = 0; i < count; i++) {
                pushGlValue<Element, BOOLEAN>(ctx, elements[i]);
                duk_put_prop_index(ctx, index, i);
            }
        }
    }
};

// Number of parameters of an entry point: the fixed script argument count of its function.
template <typename R, typename... A>
constexpr duk_idx_t parameterCount(R (*)(A...))
{
    return (duk_idx_t)sizeof...(A);
}

// Interpreter errors unwind C frames without running destructors, so arguments must need none.
template <typename T>
constexpr bool unwindSafe()
{
    return std::is_trivially_destructible_v<T>;
}

// Converts every argument of F by its parameter type, calls F, writes arrays back, pushes the result.
template <auto F, typename Rule, typename R, typename... A, size_t... I>
duk_ret_t glCall(duk_context *ctx, R (*)(A...), std::index_sequence<I...>)
{
    static_assert(Rule::HAS_ARRAYS || !(std::is_pointer_v<A> || ...), "array parameters need an array rule");
    std::tuple<GlArgument<A, ((Rule::BOOLEANS >> I) & 1) != 0>...> arguments{};
    static_assert(unwindSafe<decltype(arguments)>(), "arguments must be trivially destructible");
    if (!(std::get<I>(arguments).template load<Rule>(ctx, I) && ...)) {
        return 0;
    }
    if (!(std::get<I>(arguments).template unchanged<Rule>(ctx, I) && ...)) {
        return 0;
    }
    if constexpr (std::is_void_v<R>) {
        F(std::get<I>(arguments).get()...);
        (std::get<I>(arguments).store(ctx, I), ...);
        return 0;
    } else {
        R result = F(std::get<I>(arguments).get()...);
        (std::get<I>(arguments).store(ctx, I), ...);
        // Only GLboolean results are unsigned char (GLubyte results are all strings, not bound).
        pushGlValue<R, std::is_same_v<R, GLboolean>>(ctx, result);
        return 1;
    }
}

// The script function of the entry point F.
template <auto F, typename Rule>
duk_ret_t glBinding(duk_context *ctx)
{
    return glCall<F, Rule>(ctx, F, std::make_index_sequence<(size_t)parameterCount(F)>());
}

// The script reference's name of a GL parameter or result type: the kind a script passes and
// the width the value is cut to; arrays read from the script end in [], arrays written back
// into it start with "out ".
template <typename T, bool BOOLEAN>
constexpr const char *glKindName()
{
    if constexpr (std::is_pointer_v<T>) {
        return glKindName<std::remove_const_t<std::remove_pointer_t<T>>, BOOLEAN>();
    } else if constexpr (BOOLEAN) {
        return "boolean";
    } else if constexpr (std::is_same_v<T, float>) {
        return "float";
    } else if constexpr (std::is_same_v<T, double>) {
        return "double";
    } else if constexpr (std::is_void_v<T>) {
        return "nothing";
    } else if constexpr (std::is_unsigned_v<T>) {
        return sizeof(T) == 1 ? "uint8" : sizeof(T) == 2 ? "uint16" : "uint32";
    } else {
        return sizeof(T) == 1 ? "int8" : sizeof(T) == 2 ? "int16" : "int32";
    }
}

constexpr size_t textLength(const char *text)
{
    size_t length = 0;
    while (text[length]) {
        length++;
    }
    return length;
}

// The script reference's argument list of an entry point: "uint32, float[]" (GL's own parameter
// names are not in its declaration, so the kinds stand alone).
template <unsigned BOOLEANS, typename F>
struct GlSignature;
template <unsigned BOOLEANS, typename R, typename... A>
struct GlSignature<BOOLEANS, R (*)(A...)> {
    template <typename T, size_t I>
    static constexpr const char *prefix()
    {
        return std::is_pointer_v<T> && !std::is_const_v<std::remove_pointer_t<T>> ? "out " : "";
    }
    template <typename T, size_t I>
    static constexpr const char *suffix()
    {
        return std::is_pointer_v<T> ? "[]" : "";
    }
    template <size_t... I>
    static constexpr size_t length(std::index_sequence<I...>)
    {
        return ((textLength(prefix<A, I>()) + textLength(glKindName<A, ((BOOLEANS >> I) & 1) != 0>()) +
                 textLength(suffix<A, I>()) + 2) + ... + 0) + 1;
    }
    static constexpr size_t LENGTH = length(std::index_sequence_for<A...>());
    static constexpr void append(char *text, size_t &at, const char *part)
    {
        for (size_t i = 0; part[i]; i++) {
            text[at++] = part[i];
        }
    }
    template <size_t... I>
    static constexpr GlText<LENGTH> build(std::index_sequence<I...>)
    {
        GlText<LENGTH> built{};
        [[maybe_unused]] size_t at = 0;
        ((append(built.text, at, I > 0 ? ", " : ""), append(built.text, at, prefix<A, I>()),
          append(built.text, at, glKindName<A, ((BOOLEANS >> I) & 1) != 0>()),
          append(built.text, at, suffix<A, I>())), ...);
        return built;
    }
    static constexpr GlText<LENGTH> ARGUMENTS = build(std::index_sequence_for<A...>());
    static constexpr const char *RESULT = glKindName<R, std::is_same_v<R, GLboolean>>();
};

// One table entry: the script function named after the entry point F, with its argument kinds,
// its result kind and, as its summary, how many elements each array parameter holds.
#define SCRIPT_FUNCTION(F, ...)                                                                          \
    {#F,                                                                                                 \
     glBinding<F, __VA_ARGS__>,                                                                          \
     parameterCount(F),                                                                                  \
     GlSignature<__VA_ARGS__::BOOLEANS, decltype(&F)>::ARGUMENTS.text,                                   \
     GlSignature<__VA_ARGS__::BOOLEANS, decltype(&F)>::RESULT,                                           \
     __VA_ARGS__::ARRAYS}
