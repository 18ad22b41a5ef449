// Script functions of the shader programs: declarations, activation, uniforms,
// texture units, and the engine's own texture-unit constants.
#include "system/javascript/bindings/opengl.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/shader/shader.h"
#include "system/javascript/bindings/scriptBinding.h"

// Offers scripts the shader calls: declaring and activating programs, setting uniforms and
// selecting texture units. A script call enters through the binding that jsFunction builds, which
// reads the arguments by their kinds and runs a function here only when they were all accepted.
// The uniform setters widen their values to four doubles, ask uniformsReady, then meet in
// setUniform, which picks the GL entry point. Uniforms belong to the active program, so a script
// activates a program before it looks up locations and sets values. bindingsShaderRegister puts
// the table and the texture constants on the object on top of the stack.
constexpr int ENGINE_TEXTURE_UNITS = 32;   // GL_TEXTURE0 ... GL_TEXTURE31
constexpr unsigned GL_TEXTURE0_VALUE = 33984;
constexpr unsigned GL_REFLECTION_MAP_VALUE = 34066;

// Returns 1 when the uniform setters can be called; else reports once.
static int uniformsReady(const char *operation)
{
    // All eight setters are checked together, whichever one the call needs, because setUniform may
    // pick any of them.
    return openGlCanCall(operation, GL_GROUP_SHADER, glUniform1fARB, glUniform2fARB, glUniform3fARB,
                         glUniform4fARB, glUniform1iARB, glUniform2iARB, glUniform3iARB, glUniform4iARB);
}

// The void return makes the binding push no result, so the script gets undefined.
static void declareProgram(const char *name)
{
    addShaderProgram(name);
}

static void addShaderByName(const char *name, const char *path)
{
    addShader(name, path);
}

static unsigned uniformLocation(const char *name)
{
    // A location of -1 becomes 4294967295, which the Uint32 kind accepts again. The cast to GLint
    // in the setters turns it back into -1, a location GL silently ignores, so scripts need not
    // test for a missing uniform.
    return (unsigned)(uint32_t)getUniformLocation(name);
}

// Sets a uniform of 1 to 4 values (VALUES of them, or all that were given when VALUES is 0) at
// location; the setter is chosen by the number of values.
template <int INTEGERS>
static void setUniform(GLint location, int count, const double *v)
{
    if (INTEGERS) {
        // All four elements are converted whatever count is, so v must hold four initialised
        // values. A double holds every int exactly, so nothing is lost on the way.
        GLint i[4] = {(GLint)v[0], (GLint)v[1], (GLint)v[2], (GLint)v[3]};
        // The last branch takes every count other than 1 to 3, so callers must keep count within 1
        // to 4.
        count == 1   ? glUniform1iARB(location, i[0])
        : count == 2 ? glUniform2iARB(location, i[0], i[1])
        : count == 3 ? glUniform3iARB(location, i[0], i[1], i[2])
                     : glUniform4iARB(location, i[0], i[1], i[2], i[3]);
    } else {
        GLfloat f[4] = {(GLfloat)v[0], (GLfloat)v[1], (GLfloat)v[2], (GLfloat)v[3]};
        count == 1   ? glUniform1fARB(location, f[0])
        : count == 2 ? glUniform2fARB(location, f[0], f[1])
        : count == 3 ? glUniform3fARB(location, f[0], f[1], f[2])
                     : glUniform4fARB(location, f[0], f[1], f[2], f[3]);
    }
}

// Reads a uniform's values: finite numbers, integers for an integer uniform. 0 after the refusal.
template <int INTEGERS>
static int uniformValues(JsValues values, double v[4])
{
    const char *function = jsCurrentFunctionName(values.ctx);
    // v has room for four values and the count is not checked here; uniformByCount must have
    // limited it before.
    for (duk_idx_t i = 0; i < values.count; i++) {
        // The location is argument 0, so first is 1 and the third value (i = 2) is read from index
        // 3.
        duk_idx_t index = values.first + i;
        if (INTEGERS) {
            int integer = 0;
            // The first wrong value ends the reading. The elements of v before it are already
            // overwritten, so v is usable only when 1 is returned.
            if (!jsCheckInteger(values.ctx, index, function, INT_MIN, INT_MAX, &integer)) {
                return 0;
            }
            v[i] = integer;
        } else {
            float number = 0;
            // The check is made as a float: 1e39 is finite as a double but beyond the float range,
            // and is refused.
            if (!jsCheckFiniteFloat(values.ctx, index, function, &number)) {
                return 0;
            }
            v[i] = number;
        }
    }
    return 1;
}

// glUniformf and glUniformi: the setter is chosen by the number of values given.
template <int INTEGERS>
static void uniformByCount(unsigned location, JsValues values)
{
    const char *function = INTEGERS ? "glUniformi" : "glUniformf";
    // The zeros fill the places the script leaves out, since setUniform converts all four.
    double v[4] = {0, 0, 0, 0};
    // AnyValues makes the script function variadic, so the binding accepts any number of values
    // and this is the only limit on it. It must come before uniformValues, which would write past
    // v.
    if (values.count < 1 || values.count > 4) {
        // The logged count includes the location: a call with a location and five values logs 6.
        debugPrintf(__FILE__, function, __LINE__, LOG_ERROR, "Argument count invalid! count:'%d'",
                    (int)values.count + 1);
    } else if (uniformValues<INTEGERS>(values, v) && uniformsReady(function)) {
        // Reached only after the values were read and the setters checked, in that order, so a
        // wrong value is reported even without shader support.
        setUniform<INTEGERS>((GLint)location, (int)values.count, v);
    }
}

// The fixed-count setters: glUniform1f … glUniform4i.
template <typename T>
static void uniform1(unsigned location, T a)
{
    double v[4] = {(double)a, 0, 0, 0};
    // The name passed is that of the family, so glUniform1f and glUniform4f both report as
    // glUniformf.
    if (uniformsReady(std::is_integral_v<T> ? "glUniformi" : "glUniformf")) {
        // The type of T selects the integer or float setters, so the table's uniform1<int> ends in
        // glUniform1iARB.
        setUniform<std::is_integral_v<T>>((GLint)location, 1, v);
    }
}
template <typename T>
static void uniform2(unsigned location, T a, T b)
{
    double v[4] = {(double)a, (double)b, 0, 0};
    if (uniformsReady(std::is_integral_v<T> ? "glUniformi" : "glUniformf")) {
        setUniform<std::is_integral_v<T>>((GLint)location, 2, v);
    }
}
// The binding needs one kind for each parameter, so a table entry lists Uint32 for the location
// and then three value kinds that suit T.
template <typename T>
static void uniform3(unsigned location, T a, T b, T c)
{
    double v[4] = {(double)a, (double)b, (double)c, 0};
    if (uniformsReady(std::is_integral_v<T> ? "glUniformi" : "glUniformf")) {
        setUniform<std::is_integral_v<T>>((GLint)location, 3, v);
    }
}
template <typename T>
static void uniform4(unsigned location, T a, T b, T c, T d)
{
    double v[4] = {(double)a, (double)b, (double)c, (double)d};
    if (uniformsReady(std::is_integral_v<T> ? "glUniformi" : "glUniformf")) {
        setUniform<std::is_integral_v<T>>((GLint)location, 4, v);
    }
}

static void activeTexture(unsigned unit)
{
    // The unit is the GL constant, not an index: unit 3 is 33987. The GlEnum kind checks only the
    // 32-bit range, so GL judges the rest.
    glActiveTexture(unit);
}

constexpr const char *NO_SHADERS = "Without shader support the call is refused once with a line.";

// The declarations of programs and shaders (built by the GLOBALS scene), the programs used and
// their uniforms set.
static const JsFunction SHADER_FUNCTIONS[] = {
    jsFunction<declareProgram, String>("addShaderProgram", "name", nullptr,
        "Declares a shader program; the GLOBALS scene compiles and links every declared program at start-up."),
    jsFunction<addShaderByName, String, String>("addShader", "name, path (.vs vertex, .fs fragment)", nullptr,
        "Declares a shader of a file under data/ under a name (a file declared before keeps its first name)."),
    jsFunction<addShaderToProgramByName, String, String>("addShaderToProgramByName", "program, shader", nullptr,
        "Appends a declared shader to a declared program.", "Unknown names log a line and the call is ignored."),
    jsFunction<activateShaderProgram, String>("activateShaderProgram", "name", nullptr,
        "Makes the named program active; in tool mode its files are checked for changes and rebuilt first.",
        "An unknown or unlinked program logs a line and the fixed-function pipeline stays."),
    jsFunction<disableShaderProgram>("disableShaderProgram", "", nullptr, "Returns to the fixed-function pipeline."),
    jsFunction<uniformLocation, String>("getUniformLocation", "name",
        "unsigned integer: the location (-1 reads as 4294967295 when there is none)",
        "Looks a uniform up in the active program."),
    jsFunction<uniformByCount<0>, Uint32, AnyValues>("glUniformf", "location, values... (1 to 4 finite numbers)",
        nullptr, "Sets a float uniform; the setter (1f … 4f) is chosen by the number of values.",
        "Fewer than 1 or more than 4 values log \"Argument count invalid!\" and the call is ignored; a value that is "
        "not a finite number is refused with one line. Without shader support the call is refused once with a line."),
    jsFunction<uniformByCount<1>, Uint32, AnyValues>("glUniformi", "location, values... (1 to 4 integers)", nullptr,
        "Sets an integer uniform (sampler units too); the setter is chosen by the number of values.",
        "Fewer than 1 or more than 4 values log \"Argument count invalid!\" and the call is ignored; a value that is "
        "not an integer is refused with one line. Without shader support the call is refused once with a line."),
    jsFunction<uniform1<float>, Uint32, Number>("glUniform1f", "location, v0", nullptr,
        "Sets a 1-value float uniform of the active program.", NO_SHADERS),
    jsFunction<uniform2<float>, Uint32, Number, Number>("glUniform2f", "location, v0, v1", nullptr,
        "Sets a 2-value float uniform of the active program.", NO_SHADERS),
    jsFunction<uniform3<float>, Uint32, Number, Number, Number>("glUniform3f", "location, v0, v1, v2", nullptr,
        "Sets a 3-value float uniform of the active program.", NO_SHADERS),
    jsFunction<uniform4<float>, Uint32, Number, Number, Number, Number>("glUniform4f", "location, v0, v1, v2, v3",
        nullptr, "Sets a 4-value float uniform of the active program.", NO_SHADERS),
    jsFunction<uniform1<int>, Uint32, Integer>("glUniform1i", "location, v0", nullptr,
        "Sets a 1-value integer uniform of the active program.", NO_SHADERS),
    jsFunction<uniform2<int>, Uint32, Integer, Integer>("glUniform2i", "location, v0, v1", nullptr,
        "Sets a 2-value integer uniform of the active program.", NO_SHADERS),
    jsFunction<uniform3<int>, Uint32, Integer, Integer, Integer>("glUniform3i", "location, v0, v1, v2", nullptr,
        "Sets a 3-value integer uniform of the active program.", NO_SHADERS),
    jsFunction<uniform4<int>, Uint32, Integer, Integer, Integer, Integer>("glUniform4i", "location, v0, v1, v2, v3",
        nullptr, "Sets a 4-value integer uniform of the active program.", NO_SHADERS),
    jsFunction<activeTexture, GlEnum>("glActiveTexture", "unit (GL_TEXTURE0 … GL_TEXTURE31)", nullptr,
        "Selects the active texture unit.", "A unit GL does not have is GL's error (OpenGL ERROR in tool mode)."),
};
// Adding or removing a table entry means changing this number too.
static_assert(sizeof(SHADER_FUNCTIONS) / sizeof(SHADER_FUNCTIONS[0]) == 17, "every shader function is listed");

void bindingsShaderRegister(duk_context *ctx)
{
    jsRegisterRawGlFunctions(ctx, SHADER_FUNCTIONS);
    // The longest name, GL_TEXTURE31, takes 13 bytes with its terminator.
    char name[16];
    for (int unit = 0; unit < ENGINE_TEXTURE_UNITS; unit++) {
        snprintf(name, sizeof(name), "GL_TEXTURE%d", unit);
        // The units are consecutive in GL, so unit 31 gets 33984 + 31 = 34015.
        duk_push_uint(ctx, GL_TEXTURE0_VALUE + unit);
        // The pushed value lies above the target object, hence -2. Storing it pops it, which
        // leaves the object on top for the next round and for the caller.
        duk_put_prop_string(ctx, -2, name);
    }
    duk_push_uint(ctx, GL_REFLECTION_MAP_VALUE);
    duk_put_prop_string(ctx, -2, "GL_REFLECTION_MAP");
}
