// Script functions of the shader programs: declarations, activation, uniforms,
// texture units, and the engine's own texture-unit constants.
#include "system/javascript/bindings/opengl.h"

#include <cmath>
#include <cstdint>

#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/shader/shader.h"
#include "system/javascript/javascript.h"

constexpr int ENGINE_TEXTURE_UNITS = 32;   // GL_TEXTURE0 ... GL_TEXTURE31
constexpr unsigned GL_TEXTURE0_VALUE = 33984;
constexpr unsigned GL_REFLECTION_MAP_VALUE = 34066;

// Returns 1 when the uniform setters can be called; else reports once.
static int uniformsReady(const char *operation)
{
    return openGlCanCall(operation, GL_GROUP_SHADER, glUniform1fARB, glUniform2fARB, glUniform3fARB,
                         glUniform4fARB, glUniform1iARB, glUniform2iARB, glUniform3iARB, glUniform4iARB);
}

static duk_ret_t duk_addShaderProgram(duk_context *ctx)
{
    addShaderProgram(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_addShader(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    addShader(name, jsRequireString(ctx, 1, __func__));
    return 0;
}

static duk_ret_t duk_addShaderToProgramByName(duk_context *ctx)
{
    const char *program = jsRequireString(ctx, 0, __func__);
    addShaderToProgramByName(program, jsRequireString(ctx, 1, __func__));
    return 0;
}

static duk_ret_t duk_activateShaderProgram(duk_context *ctx)
{
    activateShaderProgram(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_disableShaderProgram(duk_context *)
{
    disableShaderProgram();
    return 0;
}

static duk_ret_t duk_getUniformLocation(duk_context *ctx)
{
    duk_push_uint(ctx, (duk_uint_t)(uint32_t)getUniformLocation(jsRequireString(ctx, 0, __func__)));
    return 1;
}

// Sets an integer uniform from location and 1 to 4 values.
static void setUniformInts(duk_context *ctx, GLint location, int values)
{
    GLint v[4] = {jsGetInt(ctx, 1), jsGetInt(ctx, 2), jsGetInt(ctx, 3), jsGetInt(ctx, 4)};
    switch (values) {
    case 1:
        glUniform1iARB(location, v[0]);
        break;
    case 2:
        glUniform2iARB(location, v[0], v[1]);
        break;
    case 3:
        glUniform3iARB(location, v[0], v[1], v[2]);
        break;
    default:
        glUniform4iARB(location, v[0], v[1], v[2], v[3]);
        break;
    }
}

// Sets a float uniform from location and 1 to 4 values.
static void setUniformFloats(duk_context *ctx, GLint location, int values)
{
    GLfloat v[4] = {jsGetFloat(ctx, 1), jsGetFloat(ctx, 2), jsGetFloat(ctx, 3), jsGetFloat(ctx, 4)};
    switch (values) {
    case 1:
        glUniform1fARB(location, v[0]);
        break;
    case 2:
        glUniform2fARB(location, v[0], v[1]);
        break;
    case 3:
        glUniform3fARB(location, v[0], v[1], v[2]);
        break;
    default:
        glUniform4fARB(location, v[0], v[1], v[2], v[3]);
        break;
    }
}

// Sets a uniform from location and 1 to 4 values, by the number of values.
static void setUniform(duk_context *ctx, GLint location, int values, int integers)
{
    if (integers) {
        setUniformInts(ctx, location, values);
    } else {
        setUniformFloats(ctx, location, values);
    }
}

// glUniformf and glUniformi: the setter is chosen by the argument count, the location read as GLuint.
static duk_ret_t setUniformByCount(duk_context *ctx, int integers, const char *function)
{
    int count = duk_get_top(ctx);
    if (count < 2 || count > 5) {
        debugPrintf(__FILE__, function, __LINE__, LOG_ERROR, "Argument count invalid! count:'%d'", count);
        return 0;
    }
    if (uniformsReady(function)) {
        setUniform(ctx, (GLint)jsGetUint(ctx, 0), count - 1, integers);
    }
    return 0;
}

static duk_ret_t duk_glUniformf(duk_context *ctx)
{
    return setUniformByCount(ctx, 0, __func__);
}

static duk_ret_t duk_glUniformi(duk_context *ctx)
{
    return setUniformByCount(ctx, 1, __func__);
}

// The fixed-count setters read the location as GLint.
template <int VALUES, int INTEGERS>
static duk_ret_t fixedUniform(duk_context *ctx)
{
    if (uniformsReady(INTEGERS ? "glUniformi" : "glUniformf")) {
        setUniform(ctx, jsGetInt(ctx, 0), VALUES, INTEGERS);
    }
    return 0;
}

static duk_ret_t duk_glActiveTexture(duk_context *ctx)
{
    glActiveTexture(jsGetUint(ctx, 0));
    return 0;
}

static const JsFunction SHADER_FUNCTIONS[] = {
    {"addShaderProgram", duk_addShaderProgram, 1, 0,
     "name: string",
     "nothing",
     "Declares a shader program; the GLOBALS scene compiles and links every declared program at start-up.",
     "A non-string name raises a script error (the caption shows JS ERROR)."},
    {"addShader", duk_addShader, 2, 0,
     "name: string, path: string (.vs vertex, .fs fragment)",
     "nothing",
     "Declares a shader of a file under data/ under a name (a file declared before keeps its first name).",
     "A non-string name or path raises a script error (the caption shows JS ERROR)."},
    {"addShaderToProgramByName", duk_addShaderToProgramByName, 2, 0,
     "program: string, shader: string",
     "nothing",
     "Appends a declared shader to a declared program.",
     "A non-string program or shader raises a script error (the caption shows JS ERROR). Unknown names log a line and the call is ignored."},
    {"activateShaderProgram", duk_activateShaderProgram, 1, 0,
     "name: string",
     "nothing",
     "Makes the named program active; in tool mode its files are checked for changes and rebuilt first.",
     "A non-string name raises a script error (the caption shows JS ERROR). An unknown or unlinked program logs a line and the fixed-function pipeline stays."},
    {"disableShaderProgram", duk_disableShaderProgram, 0, 0,
     "none",
     "nothing",
     "Returns to the fixed-function pipeline.",
     "Takes no arguments; extra arguments are ignored."},
    {"getUniformLocation", duk_getUniformLocation, 1, 0,
     "name: string",
     "unsigned integer: the location (-1 reads as 4294967295 when there is none)",
     "Looks a uniform up in the active program.",
     "A non-string name raises a script error (the caption shows JS ERROR)."},
    {"glUniformf", duk_glUniformf, DUK_VARARGS, 0,
     "location: integer, values...: 1 to 4 numbers",
     "nothing",
     "Sets a float uniform; the setter (1f … 4f) is chosen by the number of values.",
     "Fewer than 2 or more than 5 arguments log \"Argument count invalid!\" and the call is ignored; non-number values read as NaN (floats) or 0 (integers); without shader support the call is refused once with a line."},
    {"glUniformi", duk_glUniformi, DUK_VARARGS, 0,
     "location: integer, values...: 1 to 4 integers",
     "nothing",
     "Sets an integer uniform (sampler units too); the setter is chosen by the number of values.",
     "Fewer than 2 or more than 5 arguments log \"Argument count invalid!\" and the call is ignored; non-number values read as NaN (floats) or 0 (integers); without shader support the call is refused once with a line."},
    {"glUniform1f", fixedUniform<1, 0>, 2, 0,
     "location: integer, v0: number",
     "nothing",
     "Sets a 1-value float uniform of the active program.",
     "Non-number values read as NaN; without shader support the call is refused once with a line."},
    {"glUniform2f", fixedUniform<2, 0>, 3, 0,
     "location: integer, v0: number, v1: number",
     "nothing",
     "Sets a 2-value float uniform of the active program.",
     "Non-number values read as NaN; without shader support the call is refused once with a line."},
    {"glUniform3f", fixedUniform<3, 0>, 4, 0,
     "location: integer, v0: number, v1: number, v2: number",
     "nothing",
     "Sets a 3-value float uniform of the active program.",
     "Non-number values read as NaN; without shader support the call is refused once with a line."},
    {"glUniform4f", fixedUniform<4, 0>, 5, 0,
     "location: integer, v0: number, v1: number, v2: number, v3: number",
     "nothing",
     "Sets a 4-value float uniform of the active program.",
     "Non-number values read as NaN; without shader support the call is refused once with a line."},
    {"glUniform1i", fixedUniform<1, 1>, 2, 0,
     "location: integer, v0: integer",
     "nothing",
     "Sets a 1-value integer uniform of the active program.",
     "Non-number values read as 0; without shader support the call is refused once with a line."},
    {"glUniform2i", fixedUniform<2, 1>, 3, 0,
     "location: integer, v0: integer, v1: integer",
     "nothing",
     "Sets a 2-value integer uniform of the active program.",
     "Non-number values read as 0; without shader support the call is refused once with a line."},
    {"glUniform3i", fixedUniform<3, 1>, 4, 0,
     "location: integer, v0: integer, v1: integer, v2: integer",
     "nothing",
     "Sets a 3-value integer uniform of the active program.",
     "Non-number values read as 0; without shader support the call is refused once with a line."},
    {"glUniform4i", fixedUniform<4, 1>, 5, 0,
     "location: integer, v0: integer, v1: integer, v2: integer, v3: integer",
     "nothing",
     "Sets a 4-value integer uniform of the active program.",
     "Non-number values read as 0; without shader support the call is refused once with a line."},
    {"glActiveTexture", duk_glActiveTexture, 1, 0,
     "unit: unsigned integer (GL_TEXTURE0 … GL_TEXTURE31)",
     "nothing",
     "Selects the active texture unit.",
     "A non-number reads as 0 and is passed to GL, which reports GL_INVALID_ENUM (OpenGL ERROR in tool mode)."},
};
static_assert(sizeof(SHADER_FUNCTIONS) / sizeof(SHADER_FUNCTIONS[0]) == 17, "every shader function is listed");

void bindingsShaderRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, SHADER_FUNCTIONS);
    char name[16];
    for (int unit = 0; unit < ENGINE_TEXTURE_UNITS; unit++) {
        snprintf(name, sizeof(name), "GL_TEXTURE%d", unit);
        duk_push_uint(ctx, GL_TEXTURE0_VALUE + unit);
        duk_put_prop_string(ctx, -2, name);
    }
    duk_push_uint(ctx, GL_REFLECTION_MAP_VALUE);
    duk_put_prop_string(ctx, -2, "GL_REFLECTION_MAP");
}
