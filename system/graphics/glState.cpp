/*
 * Keeps GL state under control in two ways built on one table, GL_STATE_ROWS. The setters such as
 * glStateEnable compare a value with the one last set, through changes(), and skip the GL call
 * when nothing differs, so GL changed behind them calls for glStateInvalidate. glStateBegin and
 * glStateEnd bracket other drawing: they walk the table to capture the state, set the scene base
 * and later write the capture back, calling GL directly and then emptying the cache. The canvas
 * and textured-draw functions leave their state on between draws, and glStateSettle undoes it.
 */
#include "system/graphics/glState.h"

#include <cstdio>
#include <cstring>

#include <GL/glext.h>

#include "system/debug/debug.h"
#include "system/debug/hooks.h"
#include "system/extensions/gl/extensions.h"

// ---------------------------------------------------------------------------------------------
// The table: one row per GL state the engine knows, with how to read it and put it back, how
// many values it has, whether the layer caches it, whether every engine draw gives it back, and
// the value every top-level scene starts from.
// ---------------------------------------------------------------------------------------------

// Where a state lives: once, per texture unit, per client texture unit, per light, per face.
enum Scope { SCOPE_ONE, SCOPE_UNIT, SCOPE_CLIENT_UNIT, SCOPE_LIGHT, SCOPE_FACE };
// Where its scene-base value comes from.
enum BaseKind {
    BASE_VALUES,    // the row's values
    BASE_LIGHT0,    // the row's values for light 0, (0, 0, 0, 1) for the others
    BASE_SCENE,     // saved at the start of each frame (the camera's matrices, the viewport)
    BASE_IDENTITY,  // the identity matrix
    BASE_STACK,     // a stack depth: not set, popped back to where the pair began
};
// The first name of each pair is 0, because the flags are tested as plain truth values.
enum { NOT_CACHED, CACHED };
enum { KEPT, GIVEN_BACK };

// Also the second dimension of the cache, where texture units use the same slots, so it must not
// drop below GL_STATE_TEXTURE_UNITS.
constexpr int LIGHT_COUNT = 8;
constexpr int FACE_COUNT = 2;
// Room for a 4x4 matrix, the largest value a row has. A reader may fill all of it whatever the
// row's count, so the buffer handed to one needs this size.
constexpr int ROW_VALUE_MAX = 16;

// Values travel as doubles whatever their GL type, since a double holds GLint, GLuint, GLenum and
// GLfloat exactly. The index is the light or face to address; for per-unit rows selectCopy has
// already made the unit active, so those readers and writers ignore it.
typedef void (*ReadState)(GLenum parameter, int index, double *out);
// A writer may look at four values even when its row has fewer, so it is handed a full zero-filled
// buffer and not a pointer into a snapshot.
typedef void (*WriteState)(GLenum parameter, int index, const double *values);

// Readers and writers by kind of state.
static void readEnabled(GLenum parameter, int, double *out) { out[0] = glIsEnabled(parameter) ? 1 : 0; }
static void writeEnabled(GLenum parameter, int, const double *v) { v[0] ? glEnable(parameter) : glDisable(parameter); }
// Client arrays are read with glIsEnabled like the other switches but set through calls of their
// own, hence rows that pair readEnabled with this writer.
static void writeClientArray(GLenum parameter, int, const double *v)
{
    v[0] ? glEnableClientState(parameter) : glDisableClientState(parameter);
}
// GL numbers the lights consecutively, so light 2 is GL_LIGHT0 + 2 and the row's parameter is not
// needed.
static void readLightEnabled(GLenum, int light, double *out) { out[0] = glIsEnabled(GL_LIGHT0 + light) ? 1 : 0; }
static void writeLightEnabled(GLenum, int light, const double *v)
{
    v[0] ? glEnable(GL_LIGHT0 + light) : glDisable(GL_LIGHT0 + light);
}
// Copies four values, enough for the widest integer rows (viewport and colour mask). The buffer is
// zeroed, so a query that gives one value leaves zeros in the rest. A row with more than four
// integers would lose the others here.
static void readInts(GLenum parameter, int, double *out)
{
    GLint values[ROW_VALUE_MAX] = {};
    glGetIntegerv(parameter, values);
    for (int i = 0; i < 4; i++) {
        out[i] = values[i];
    }
}
// Copies all sixteen because the matrix rows come through here; for a single float such as the
// line width the other fifteen are zero.
static void readFloats(GLenum parameter, int, double *out)
{
    GLfloat values[ROW_VALUE_MAX] = {};
    glGetFloatv(parameter, values);
    for (int i = 0; i < ROW_VALUE_MAX; i++) {
        out[i] = values[i];
    }
}
// Widens four floats a GL query gave.
static void widen(const GLfloat *values, double *out)
{
    for (int i = 0; i < 4; i++) {
        out[i] = values[i];
    }
}

// Narrows four values for a GL call that takes floats.
struct Floats4 {
    // An array cannot be returned by value, but a struct holding one can. The temporary lives
    // until the end of the full expression, so narrow(v).v may go straight into a GL call but must
    // not be kept.
    GLfloat v[4];
};
static Floats4 narrow(const double *values)
{
    return {{(GLfloat)values[0], (GLfloat)values[1], (GLfloat)values[2], (GLfloat)values[3]}};
}

static void readLight(GLenum parameter, int light, double *out)
{
    GLfloat values[4] = {};
    glGetLightfv(GL_LIGHT0 + light, parameter, values);
    widen(values, out);
}
// NOTE: positions and directions are read back in eye space; they are written with an identity
// modelview (glStateRestore sets one before the lights) so they come back as they were.
static void writeLight(GLenum parameter, int light, const double *v)
{
    glLightfv(GL_LIGHT0 + light, parameter, narrow(v).v);
}
// GL answers a material query for one face at a time, so front and back are separate copies; index
// 0 is the front, in snapshots and in the describing text.
static const GLenum FACES[FACE_COUNT] = {GL_FRONT, GL_BACK};
static void readMaterial(GLenum parameter, int face, double *out)
{
    GLfloat values[4] = {};
    glGetMaterialfv(FACES[face], parameter, values);
    widen(values, out);
}
static void writeMaterial(GLenum parameter, int face, const double *v)
{
    glMaterialfv(FACES[face], parameter, narrow(v).v);
}
static void readTexEnv(GLenum parameter, int, double *out)
{
    GLfloat values[4] = {};
    glGetTexEnvfv(GL_TEXTURE_ENV, parameter, values);
    widen(values, out);
}
// NOTE: the mode is an enumerant, set with the integer call (the browser's layer takes only that one).
static void writeTexEnv(GLenum parameter, int, const double *v)
{
    if (parameter == GL_TEXTURE_ENV_MODE) {
        glTexEnvi(GL_TEXTURE_ENV, parameter, (GLint)v[0]);
    } else {
        glTexEnvfv(GL_TEXTURE_ENV, parameter, narrow(v).v);
    }
}
static void writeFog(GLenum parameter, int, const double *v)
{
    glFogfv(parameter, narrow(v).v);
}
static void writeLightModel(GLenum parameter, int, const double *v)
{
    glLightModelfv(parameter, narrow(v).v);
}
// Joins two queries into one row where GL sets both values with a single call. Enumerants pass
// through a float unharmed, being far below 2^24.
static void readPair(GLenum first, GLenum second, double *out)
{
    GLfloat a = 0, b = 0;
    glGetFloatv(first, &a);
    glGetFloatv(second, &b);
    out[0] = a;
    out[1] = b;
}
static void readBlendFunc(GLenum, int, double *out) { readPair(GL_BLEND_SRC, GL_BLEND_DST, out); }
static void writeBlendFunc(GLenum, int, const double *v) { glBlendFunc((GLenum)v[0], (GLenum)v[1]); }
static void readAlphaFunc(GLenum, int, double *out) { readPair(GL_ALPHA_TEST_FUNC, GL_ALPHA_TEST_REF, out); }
static void writeAlphaFunc(GLenum, int, const double *v) { glAlphaFunc((GLenum)v[0], (GLfloat)v[1]); }
static void readPolygonOffset(GLenum, int, double *out)
{
    readPair(GL_POLYGON_OFFSET_FACTOR, GL_POLYGON_OFFSET_UNITS, out);
}
static void writePolygonOffset(GLenum, int, const double *v) { glPolygonOffset((GLfloat)v[0], (GLfloat)v[1]); }
static void readColorMaterial(GLenum, int, double *out)
{
    readPair(GL_COLOR_MATERIAL_FACE, GL_COLOR_MATERIAL_PARAMETER, out);
}
static void writeColorMaterial(GLenum, int, const double *v) { glColorMaterial((GLenum)v[0], (GLenum)v[1]); }
static void writeDepthFunc(GLenum, int, const double *v) { glDepthFunc((GLenum)v[0]); }
static void writeDepthMask(GLenum, int, const double *v) { glDepthMask(v[0] ? GL_TRUE : GL_FALSE); }
static void writeColorMask(GLenum, int, const double *v)
{
    glColorMask(v[0] ? GL_TRUE : GL_FALSE, v[1] ? GL_TRUE : GL_FALSE, v[2] ? GL_TRUE : GL_FALSE,
                v[3] ? GL_TRUE : GL_FALSE);
}
static void writeCullFace(GLenum, int, const double *v) { glCullFace((GLenum)v[0]); }
static void writeFrontFace(GLenum, int, const double *v) { glFrontFace((GLenum)v[0]); }
// GL_POLYGON_MODE answers with the front mode and the back mode, in that order.
static void writePolygonMode(GLenum, int, const double *v)
{
    glPolygonMode(GL_FRONT, (GLenum)v[0]);
    glPolygonMode(GL_BACK, (GLenum)v[1]);
}
static void writeShadeModel(GLenum, int, const double *v) { glShadeModel((GLenum)v[0]); }
static void writeLineWidth(GLenum, int, const double *v) { glLineWidth((GLfloat)v[0]); }
static void writePointSize(GLenum, int, const double *v) { glPointSize((GLfloat)v[0]); }
static void writeColor(GLenum, int, const double *v) { glColor4d(v[0], v[1], v[2], v[3]); }
static void writeNormal(GLenum, int, const double *v) { glNormal3d(v[0], v[1], v[2]); }
static void writeViewport(GLenum, int, const double *v)
{
    glViewport((GLint)v[0], (GLint)v[1], (GLsizei)v[2], (GLsizei)v[3]);
}
// Binds on whatever unit is active, so putBack relies on selectCopy having switched to the row's
// unit.
static void writeTexture(GLenum, int, const double *v) { glBindTexture(GL_TEXTURE_2D, (GLuint)v[0]); }
// The matrix mode has to be switched to reach the stack, and it stays switched, which is why the
// MATRIX_MODE row closes the table. The sixteen values are in GL's column order, as the query gave
// them, and replace only the top of the stack.
static void writeMatrix(GLenum parameter, int, const double *v)
{
    glMatrixMode(parameter == GL_PROJECTION_MATRIX ? GL_PROJECTION
                 : parameter == GL_TEXTURE_MATRIX  ? GL_TEXTURE
                                                   : GL_MODELVIEW);
    glLoadMatrixd(v);
}
// The entry point is null where the driver has no shader objects. The row then reads as 0 and
// writing it does nothing. The framebuffer and buffer rows below follow the same pattern.
static void readProgram(GLenum parameter, int index, double *out)
{
    out[0] = 0;
    if (glUseProgramObjectARB) {
        readInts(parameter, index, out);
    }
}
static void writeProgram(GLenum, int, const double *v)
{
    if (glUseProgramObjectARB) {
        glUseProgramObjectARB((GLhandleARB)v[0]);
    }
}
static void readFramebuffer(GLenum parameter, int index, double *out)
{
    out[0] = 0;
    if (glBindFramebufferEXT) {
        readInts(parameter, index, out);
    }
}
static void writeFramebuffer(GLenum, int, const double *v)
{
    if (glBindFramebufferEXT) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)v[0]);
    }
}
static void readBuffer(GLenum parameter, int index, double *out)
{
    out[0] = 0;
    if (glBindBufferARB) {
        readInts(parameter, index, out);
    }
}
// The parameter names the binding query while glBindBufferARB wants the target, so one is mapped
// to the other.
static void writeBuffer(GLenum parameter, int, const double *v)
{
    if (glBindBufferARB) {
        glBindBufferARB(parameter == GL_ARRAY_BUFFER_BINDING ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER,
                        (GLuint)v[0]);
    }
}
static void writeMatrixMode(GLenum, int, const double *v) { glMatrixMode((GLenum)v[0]); }
// The value here is the GL enumerant (GL_TEXTURE0 + unit), unlike the cache, where
// ROW_ACTIVE_TEXTURE holds the bare unit number.
static void writeActiveTexture(GLenum, int, const double *v) { glActiveTexture((GLenum)v[0]); }
static void writeClientActiveTexture(GLenum, int, const double *v) { glClientActiveTexture((GLenum)v[0]); }

// Rows in the order they are put back: every per-unit and per-light state before the active unit
// and the matrix mode that putting them back moves; materials before the colour-material switch,
// and that before the current colour (which the switch makes it change).
// X(ID, parameter, read, write, scope, values, cached, given back, base kind, base values...)
#define GL_STATE_ROWS(X)                                                                                             \
    X(BLEND, GL_BLEND, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)                        \
    X(DEPTH_TEST, GL_DEPTH_TEST, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 1)              \
    X(CULL_FACE, GL_CULL_FACE, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)                \
    X(LIGHTING, GL_LIGHTING, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)                  \
    X(FOG, GL_FOG, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)                            \
    X(ALPHA_TEST, GL_ALPHA_TEST, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)              \
    X(NORMALIZE, GL_NORMALIZE, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)                \
    X(RESCALE_NORMAL, GL_RESCALE_NORMAL, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)  \
    X(LINE_SMOOTH, GL_LINE_SMOOTH, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 1)            \
    X(POINT_SMOOTH, GL_POINT_SMOOTH, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 1)          \
    X(POLYGON_SMOOTH, GL_POLYGON_SMOOTH, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)      \
    X(SCISSOR_TEST, GL_SCISSOR_TEST, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)          \
    X(STENCIL_TEST, GL_STENCIL_TEST, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)          \
    X(DITHER, GL_DITHER, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 1)                  \
    X(POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_FILL, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0) \
    X(POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_LINE, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0) \
    X(LINE_STIPPLE, GL_LINE_STIPPLE, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)      \
    X(POLYGON_STIPPLE, GL_POLYGON_STIPPLE, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0) \
    X(COLOR_LOGIC_OP, GL_COLOR_LOGIC_OP, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)  \
    X(CLIP_PLANE0, GL_CLIP_PLANE0, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)        \
    X(CLIP_PLANE1, GL_CLIP_PLANE1, readEnabled, writeEnabled, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)        \
    X(LIGHT, 0, readLightEnabled, writeLightEnabled, SCOPE_LIGHT, 1, CACHED, KEPT, BASE_VALUES, 0)                   \
    X(LIGHT_AMBIENT, GL_AMBIENT, readLight, writeLight, SCOPE_LIGHT, 4, NOT_CACHED, KEPT, BASE_VALUES, 0, 0, 0, 1)   \
    X(LIGHT_DIFFUSE, GL_DIFFUSE, readLight, writeLight, SCOPE_LIGHT, 4, NOT_CACHED, KEPT, BASE_LIGHT0, 1, 1, 1, 1)   \
    X(LIGHT_SPECULAR, GL_SPECULAR, readLight, writeLight, SCOPE_LIGHT, 4, NOT_CACHED, KEPT, BASE_LIGHT0, 1, 1, 1, 1) \
    X(LIGHT_POSITION, GL_POSITION, readLight, writeLight, SCOPE_LIGHT, 4, NOT_CACHED, KEPT, BASE_VALUES, 0, 0, 1, 0) \
    X(LIGHT_SPOT_DIRECTION, GL_SPOT_DIRECTION, readLight, writeLight, SCOPE_LIGHT, 3, NOT_CACHED, KEPT, BASE_VALUES, 0, 0, -1) \
    X(LIGHT_SPOT_EXPONENT, GL_SPOT_EXPONENT, readLight, writeLight, SCOPE_LIGHT, 1, NOT_CACHED, KEPT, BASE_VALUES, 0) \
    X(LIGHT_SPOT_CUTOFF, GL_SPOT_CUTOFF, readLight, writeLight, SCOPE_LIGHT, 1, NOT_CACHED, KEPT, BASE_VALUES, 180)  \
    X(LIGHT_CONSTANT_ATTENUATION, GL_CONSTANT_ATTENUATION, readLight, writeLight, SCOPE_LIGHT, 1, NOT_CACHED, KEPT,  \
      BASE_VALUES, 1)                                                                                                \
    X(LIGHT_LINEAR_ATTENUATION, GL_LINEAR_ATTENUATION, readLight, writeLight, SCOPE_LIGHT, 1, NOT_CACHED, KEPT, BASE_VALUES, 0) \
    X(LIGHT_QUADRATIC_ATTENUATION, GL_QUADRATIC_ATTENUATION, readLight, writeLight, SCOPE_LIGHT, 1, NOT_CACHED, KEPT, \
      BASE_VALUES, 0)                                                                                                \
    X(LIGHT_MODEL_AMBIENT, GL_LIGHT_MODEL_AMBIENT, readFloats, writeLightModel, SCOPE_ONE, 4, NOT_CACHED, KEPT, BASE_VALUES, \
      0.2, 0.2, 0.2, 1)                                                                                              \
    X(LIGHT_MODEL_TWO_SIDE, GL_LIGHT_MODEL_TWO_SIDE, readFloats, writeLightModel, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0) \
    X(LIGHT_MODEL_LOCAL_VIEWER, GL_LIGHT_MODEL_LOCAL_VIEWER, readFloats, writeLightModel, SCOPE_ONE, 1, NOT_CACHED, KEPT, \
      BASE_VALUES, 0)                                                                                                \
    X(MATERIAL_AMBIENT, GL_AMBIENT, readMaterial, writeMaterial, SCOPE_FACE, 4, NOT_CACHED, KEPT, BASE_VALUES, 0.2, 0.2, 0.2, 1) \
    X(MATERIAL_DIFFUSE, GL_DIFFUSE, readMaterial, writeMaterial, SCOPE_FACE, 4, NOT_CACHED, KEPT, BASE_VALUES, 0.8, 0.8, 0.8, 1) \
    X(MATERIAL_SPECULAR, GL_SPECULAR, readMaterial, writeMaterial, SCOPE_FACE, 4, NOT_CACHED, KEPT, BASE_VALUES, 0, 0, 0, 1) \
    X(MATERIAL_EMISSION, GL_EMISSION, readMaterial, writeMaterial, SCOPE_FACE, 4, NOT_CACHED, KEPT, BASE_VALUES, 0, 0, 0, 1) \
    X(MATERIAL_SHININESS, GL_SHININESS, readMaterial, writeMaterial, SCOPE_FACE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0) \
    X(COLOR_MATERIAL_MODE, 0, readColorMaterial, writeColorMaterial, SCOPE_ONE, 2, NOT_CACHED, KEPT,                 \
      BASE_VALUES, GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE)                                                        \
    X(COLOR_MATERIAL, GL_COLOR_MATERIAL, readEnabled, writeEnabled, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 0)      \
    X(CURRENT_COLOR, GL_CURRENT_COLOR, readFloats, writeColor, SCOPE_ONE, 4, NOT_CACHED, KEPT, BASE_VALUES,          \
      1, 1, 1, 1)                                                                                                    \
    X(CURRENT_NORMAL, GL_CURRENT_NORMAL, readFloats, writeNormal, SCOPE_ONE, 3, NOT_CACHED, KEPT,                    \
      BASE_VALUES, 0, 0, 1)                                                                                          \
    X(FOG_MODE, GL_FOG_MODE, readFloats, writeFog, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, GL_EXP)              \
    X(FOG_DENSITY, GL_FOG_DENSITY, readFloats, writeFog, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 1)             \
    X(FOG_START, GL_FOG_START, readFloats, writeFog, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)                 \
    X(FOG_END, GL_FOG_END, readFloats, writeFog, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, 1)                     \
    X(FOG_COLOR, GL_FOG_COLOR, readFloats, writeFog, SCOPE_ONE, 4, NOT_CACHED, KEPT, BASE_VALUES, 0, 0, 0, 0)        \
    X(BLEND_FUNC, 0, readBlendFunc, writeBlendFunc, SCOPE_ONE, 2, CACHED, KEPT, BASE_VALUES, GL_SRC_ALPHA,           \
      GL_ONE_MINUS_SRC_ALPHA)                                                                                        \
    X(ALPHA_FUNC, 0, readAlphaFunc, writeAlphaFunc, SCOPE_ONE, 2, NOT_CACHED, KEPT, BASE_VALUES, GL_ALWAYS, 0)       \
    X(DEPTH_FUNC, GL_DEPTH_FUNC, readInts, writeDepthFunc, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, GL_LEQUAL)       \
    X(DEPTH_WRITEMASK, GL_DEPTH_WRITEMASK, readInts, writeDepthMask, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 1)     \
    X(COLOR_WRITEMASK, GL_COLOR_WRITEMASK, readInts, writeColorMask, SCOPE_ONE, 4, NOT_CACHED, KEPT,                 \
      BASE_VALUES, 1, 1, 1, 1)                                                                                       \
    X(CULL_FACE_MODE, GL_CULL_FACE_MODE, readInts, writeCullFace, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES,       \
      GL_BACK)                                                                                                       \
    X(FRONT_FACE, GL_FRONT_FACE, readInts, writeFrontFace, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES, GL_CCW)      \
    X(POLYGON_MODE, GL_POLYGON_MODE, readInts, writePolygonMode, SCOPE_ONE, 2, NOT_CACHED, KEPT, BASE_VALUES,        \
      GL_FILL, GL_FILL)                                                                                              \
    X(POLYGON_OFFSET, 0, readPolygonOffset, writePolygonOffset, SCOPE_ONE, 2, NOT_CACHED, KEPT, BASE_VALUES, 0, 0)   \
    X(SHADE_MODEL, GL_SHADE_MODEL, readInts, writeShadeModel, SCOPE_ONE, 1, NOT_CACHED, KEPT, BASE_VALUES,           \
      GL_SMOOTH)                                                                                                     \
    X(LINE_WIDTH, GL_LINE_WIDTH, readFloats, writeLineWidth, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 1)             \
    X(POINT_SIZE, GL_POINT_SIZE, readFloats, writePointSize, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES, 1)             \
    X(VERTEX_ARRAY, GL_VERTEX_ARRAY, readEnabled, writeClientArray, SCOPE_ONE, 1, NOT_CACHED, GIVEN_BACK, BASE_VALUES, 0) \
    X(NORMAL_ARRAY, GL_NORMAL_ARRAY, readEnabled, writeClientArray, SCOPE_ONE, 1, NOT_CACHED, GIVEN_BACK, BASE_VALUES, 0) \
    X(COLOR_ARRAY, GL_COLOR_ARRAY, readEnabled, writeClientArray, SCOPE_ONE, 1, NOT_CACHED, GIVEN_BACK, BASE_VALUES, 0) \
    X(TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY, readEnabled, writeClientArray, SCOPE_CLIENT_UNIT, 1, NOT_CACHED, GIVEN_BACK, \
      BASE_VALUES, 0)                                                                                                \
    X(ARRAY_BUFFER_BINDING, GL_ARRAY_BUFFER_BINDING, readBuffer, writeBuffer, SCOPE_ONE, 1, NOT_CACHED,              \
      GIVEN_BACK, BASE_VALUES, 0)                                                                                    \
    X(ELEMENT_ARRAY_BUFFER_BINDING, GL_ELEMENT_ARRAY_BUFFER_BINDING, readBuffer, writeBuffer, SCOPE_ONE, 1,          \
      NOT_CACHED, GIVEN_BACK, BASE_VALUES, 0)                                                                        \
    X(FRAMEBUFFER_BINDING, GL_FRAMEBUFFER_BINDING_EXT, readFramebuffer, writeFramebuffer, SCOPE_ONE, 1,              \
      NOT_CACHED, GIVEN_BACK, BASE_VALUES, 0)                                                                        \
    X(CURRENT_PROGRAM, GL_CURRENT_PROGRAM, readProgram, writeProgram, SCOPE_ONE, 1, CACHED, GIVEN_BACK,              \
      BASE_VALUES, 0)                                                                                                \
    X(VIEWPORT, GL_VIEWPORT, readInts, writeViewport, SCOPE_ONE, 4, NOT_CACHED, KEPT, BASE_SCENE, 0)                 \
    X(TEXTURE_2D, GL_TEXTURE_2D, readEnabled, writeEnabled, SCOPE_UNIT, 1, CACHED, KEPT, BASE_VALUES, 0)             \
    X(TEXTURE_GEN_S, GL_TEXTURE_GEN_S, readEnabled, writeEnabled, SCOPE_UNIT, 1, CACHED, KEPT, BASE_VALUES, 0)       \
    X(TEXTURE_GEN_T, GL_TEXTURE_GEN_T, readEnabled, writeEnabled, SCOPE_UNIT, 1, CACHED, KEPT, BASE_VALUES, 0)       \
    X(TEXTURE_GEN_R, GL_TEXTURE_GEN_R, readEnabled, writeEnabled, SCOPE_UNIT, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)   \
    X(TEXTURE_GEN_Q, GL_TEXTURE_GEN_Q, readEnabled, writeEnabled, SCOPE_UNIT, 1, NOT_CACHED, KEPT, BASE_VALUES, 0)   \
    X(TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_2D, readInts, writeTexture, SCOPE_UNIT, 1, CACHED, KEPT,                \
      BASE_VALUES, 0)                                                                                                \
    X(TEXTURE_ENV_MODE, GL_TEXTURE_ENV_MODE, readTexEnv, writeTexEnv, SCOPE_UNIT, 1, NOT_CACHED, KEPT,               \
      BASE_VALUES, GL_MODULATE)                                                                                      \
    X(TEXTURE_ENV_COLOR, GL_TEXTURE_ENV_COLOR, readTexEnv, writeTexEnv, SCOPE_UNIT, 4, NOT_CACHED, KEPT,             \
      BASE_VALUES, 0, 0, 0, 0)                                                                                       \
    X(TEXTURE_STACK_DEPTH, GL_TEXTURE_STACK_DEPTH, readInts, nullptr, SCOPE_UNIT, 1, NOT_CACHED, KEPT,               \
      BASE_STACK, 0)                                                                                                 \
    X(TEXTURE_MATRIX, GL_TEXTURE_MATRIX, readFloats, writeMatrix, SCOPE_UNIT, 16, NOT_CACHED, KEPT,                  \
      BASE_IDENTITY, 0)                                                                                              \
    X(ATTRIB_STACK_DEPTH, GL_ATTRIB_STACK_DEPTH, readInts, nullptr, SCOPE_ONE, 1, NOT_CACHED, GIVEN_BACK,            \
      BASE_STACK, 0)                                                                                                 \
    X(CLIENT_ATTRIB_STACK_DEPTH, GL_CLIENT_ATTRIB_STACK_DEPTH, readInts, nullptr, SCOPE_ONE, 1, NOT_CACHED,          \
      GIVEN_BACK, BASE_STACK, 0)                                                                                     \
    X(MODELVIEW_STACK_DEPTH, GL_MODELVIEW_STACK_DEPTH, readInts, nullptr, SCOPE_ONE, 1, NOT_CACHED,                  \
      GIVEN_BACK, BASE_STACK, 0)                                                                                     \
    X(PROJECTION_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH, readInts, nullptr, SCOPE_ONE, 1, NOT_CACHED,                \
      GIVEN_BACK, BASE_STACK, 0)                                                                                     \
    X(MODELVIEW_MATRIX, GL_MODELVIEW_MATRIX, readFloats, writeMatrix, SCOPE_ONE, 16, NOT_CACHED, KEPT,               \
      BASE_SCENE, 0)                                                                                                 \
    X(PROJECTION_MATRIX, GL_PROJECTION_MATRIX, readFloats, writeMatrix, SCOPE_ONE, 16, NOT_CACHED, KEPT,             \
      BASE_SCENE, 0)                                                                                                 \
    X(CLIENT_ACTIVE_TEXTURE, GL_CLIENT_ACTIVE_TEXTURE, readInts, writeClientActiveTexture, SCOPE_ONE, 1,             \
      NOT_CACHED, GIVEN_BACK, BASE_VALUES, GL_TEXTURE0)                                                              \
    X(ACTIVE_TEXTURE, GL_ACTIVE_TEXTURE, readInts, writeActiveTexture, SCOPE_ONE, 1, CACHED, GIVEN_BACK,             \
      BASE_VALUES, GL_TEXTURE0)                                                                                      \
    X(MATRIX_MODE, GL_MATRIX_MODE, readInts, writeMatrixMode, SCOPE_ONE, 1, CACHED, KEPT, BASE_VALUES,               \
      GL_MODELVIEW)

// One expanded line of the table. Its position in ROWS is its RowId, and its place in a snapshot
// follows from the rows before it.
struct Row {
    const char *name;
    // 0 where the reader and writer name their GL queries themselves, as for the blend function.
    GLenum parameter;
    ReadState read;
    // Null for the stack depths, which change only by pushing and popping.
    WriteState write;
    Scope scope;
    // Values per copy, not for the row as a whole.
    int count;
    // Read only by cachedSwitches. For a row that is not an on/off switch the mark does nothing by
    // itself: a setter has to use the row's cache entry.
    int cached;
    // Selects the rows glStateDescribeDifferences compares when it is not asked for all of them.
    int givenBack;
    BaseKind baseKind;
    // Values the table leaves out are zero by aggregate initialisation. Four suffice because the
    // sixteen-value rows take their base from the identity or the saved scene.
    double base[4];
};

// Expanding the same list for the enum and for the array keeps RowId and ROWS in step: inserting a
// row moves both.
#define ROW_ID(id, ...) ROW_##id,
enum RowId { GL_STATE_ROWS(ROW_ID) ROW_COUNT };
#undef ROW_ID

// The reported name is built from the id and not from the GL constant, so
// GL_FRAMEBUFFER_BINDING_EXT shows up as GL_FRAMEBUFFER_BINDING.
#define ROW_ENTRY(id, parameter, read, write, scope, count, cached, givenBack, baseKind, ...) \
    {"GL_" #id, (GLenum)(parameter), read, write, scope, count, cached, givenBack, baseKind, {__VA_ARGS__}},
static const Row ROWS[ROW_COUNT] = {GL_STATE_ROWS(ROW_ENTRY)};
#undef ROW_ENTRY

// How many copies a row has: one per unit, light or face.
static constexpr int scopeCopies(Scope scope)
{
    // Capture, putBack, rowOffset and the comparison all take their copy counts from here, which
    // keeps their walks over the flat value array aligned.
    return scope == SCOPE_UNIT || scope == SCOPE_CLIENT_UNIT ? (int)GL_STATE_TEXTURE_UNITS
           : scope == SCOPE_LIGHT                            ? LIGHT_COUNT
           : scope == SCOPE_FACE                             ? FACE_COUNT
                                                             : 1;
}

// The snapshot holds every value of every row.
static constexpr int snapshotValueCount()
{
// Each row adds one term to the sum, for instance +8 * 4 for LIGHT_AMBIENT or +2 * 1 for
// MATERIAL_SHININESS.
#define ROW_VALUES(id, parameter, read, write, scope, count, ...) +scopeCopies(scope) * (count)
    return 0 GL_STATE_ROWS(ROW_VALUES);
#undef ROW_VALUES
}
// Adding a row can trip this; VALUE_MAX then has to grow with the table, because glStateCapture
// relies on the room being there.
static_assert(snapshotValueCount() <= GlStateSnapshot::VALUE_MAX, "GlStateSnapshot too small for the table");
static_assert(GL_STATE_TEXTURE_UNITS <= 4, "the cache keeps four units");

// ---------------------------------------------------------------------------------------------
// The cache: what the layer last set, for the rows marked CACHED.
// ---------------------------------------------------------------------------------------------

// One remembered value: known only while nothing behind the layer may have changed it.
struct Known {
    int known;
    // The second value serves pairs such as the blend factors and stays 0 for single values.
    double value[2];
};

static struct {
    Known cache[ROW_COUNT][LIGHT_COUNT];  // per row, per unit or light (index 0 for single rows)
    // The scene base taken by glStateSaveSceneBase, without meaning until sceneSaved is 1.
    double sceneModelview[16], sceneProjection[16];
    GLint sceneViewport[4];
    // Where glStateEnd unwinds the matrix stacks to when it is given no snapshot.
    GLint sceneModelviewDepth, sceneProjectionDepth;
    int sceneSaved;
    int recording;  // a display list is being recorded: every change is issued
    int canvasEntered;              // the layer pushed both matrices and put a canvas's projection
    int canvasWidth, canvasHeight;  // the canvas it put
    int canvasHolds;                // holds of the canvas by perspective2dBegin and the like
    int drawsLeft;                  // a textured draw left blending and texturing on for the next
    unsigned leftUnits;             // the units (bit per unit) textured draws bound since the last settle
} state;

// Returns 1 when the values differ from what is known (and remembers them), so the caller issues them.
static int changes(Known *known, double first, double second = 0)
{
    // While recording, equality is no reason to skip: the list will be replayed over a state that
    // is not known now, so it must carry the calls itself.
    if (known->known && known->value[0] == first && known->value[1] == second && !state.recording) {
        return 0;
    }
    // The value counts as set from here on, so a caller that gets 1 has to issue the GL call, or
    // the cache claims something GL was never told.
    known->known = 1;
    known->value[0] = first;
    known->value[1] = second;
    return 1;
}

// The cache entry of a row for a copy (unit or light).
static Known *cached(RowId row, unsigned copy = 0)
{
    // Null for a copy beyond the slots. changes() does not test for null, so callers check the
    // copy first or use the default 0.
    return copy < (unsigned)LIGHT_COUNT ? &state.cache[row][copy] : nullptr;
}

// Empties the cache without calling GL, so the first use of a setter goes through. It also drops
// the saved scene base, which leaves matrices and viewport out of the base until the next save.
void glStateInit()
{
    state = {};
}

// Needed once GL has been changed by calls that did not pass through the setters. Only the known
// flags are cleared; the canvas flags and the scene base are kept.
void glStateInvalidate()
{
    for (auto &row : state.cache) {
        for (Known &known : row) {
            known.known = 0;
        }
    }
}

// The active unit as far as the layer knows it (0 when unknown: only used to pick a cache slot
// after glStateActiveTexture made it known).
static unsigned activeUnit()
{
    // With the unit unknown there is no slot to choose, so unit 0 is made active for real. A
    // caller that wants another unit after an invalidation must select it before binding or
    // enabling.
    if (!state.cache[ROW_ACTIVE_TEXTURE][0].known) {
        glStateActiveTexture(0);
    }
    return (unsigned)state.cache[ROW_ACTIVE_TEXTURE][0].value[0];
}

// The rows of the switches the layer caches, found once from the table.
struct CachedSwitch {
    GLenum capability;
    RowId row;
};
// Collects the rows read with readEnabled and marked CACHED on the first call, then hands out the
// same list. The lights are not among them: their row has a reader of its own, and capabilityCache
// handles them first.
static int cachedSwitches(const CachedSwitch **list)
{
    static CachedSwitch switches[ROW_COUNT];
    static int count = -1;
    // -1 marks a list not yet built, since 0 would be a valid length.
    if (count < 0) {
        count = 0;
        for (int row = 0; row < ROW_COUNT; row++) {
            if (ROWS[row].read == readEnabled && ROWS[row].cached) {
                switches[count++] = {ROWS[row].parameter, (RowId)row};
            }
        }
    }
    *list = switches;
    return count;
}

// The cache entry of a switch the layer caches, or null.
static Known *capabilityCache(GLenum capability)
{
    // All lights share one row with the light number as the copy: GL_LIGHT0 + 3 gives slot 3.
    if (capability >= GL_LIGHT0 && capability < GL_LIGHT0 + LIGHT_COUNT) {
        return cached(ROW_LIGHT, capability - GL_LIGHT0);
    }
    const CachedSwitch *switches = nullptr;
    int count = cachedSwitches(&switches);
    for (int i = 0; i < count; i++) {
        if (switches[i].capability != capability) {
            continue;
        }
        if (ROWS[switches[i].row].scope == SCOPE_UNIT) {
            // GL keeps these switches per texture unit, so the slot follows the active unit. Past
            // the units the layer tracks the answer is null, and the switch is issued each time.
            unsigned unit = activeUnit();
            return unit < GL_STATE_TEXTURE_UNITS ? cached(switches[i].row, unit) : nullptr;
        }
        return cached(switches[i].row);
    }
    return nullptr;
}

// A capability without a cache entry, such as GL_DITHER, goes to GL on each call. For the cached
// ones the argument is reduced to 0 or 1 first, so 1 and 5 count as the same setting.
void glStateEnable(GLenum capability, int on)
{
    Known *known = capabilityCache(capability);
    if (known && !changes(known, on ? 1 : 0)) {
        return;
    }
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void glStateBlendFunc(GLenum source, GLenum destination)
{
    if (changes(cached(ROW_BLEND_FUNC), source, destination)) {
        glBlendFunc(source, destination);
    }
}

void glStateDepthFunc(GLenum function)
{
    if (changes(cached(ROW_DEPTH_FUNC), function)) {
        glDepthFunc(function);
    }
}

void glStateDepthMask(int on)
{
    if (changes(cached(ROW_DEPTH_WRITEMASK), on ? 1 : 0)) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

// The cache stores the plain unit number, which activeUnit hands out as a slot index.
void glStateActiveTexture(unsigned unit)
{
    if (changes(cached(ROW_ACTIVE_TEXTURE), unit)) {
        glActiveTexture(GL_TEXTURE0 + unit);
    }
}

void glStateBindTexture(GLuint texture)
{
    unsigned unit = activeUnit();
    // The order of the test matters: on a unit the layer does not track, the bind is issued
    // without looking for a slot.
    if (unit >= GL_STATE_TEXTURE_UNITS || changes(cached(ROW_TEXTURE_BINDING_2D, unit), texture)) {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

// The unit stays active afterwards, so later binds and texture switches apply to it.
void glStateBindTextureUnit(unsigned unit, GLuint texture)
{
    glStateActiveTexture(unit);
    glStateBindTexture(texture);
}

void glStateUseProgram(GLuint program)
{
    if (!glUseProgramObjectARB) {
        return;  // no shader support: the fixed-function pipeline is all there is
    }
    if (changes(cached(ROW_CURRENT_PROGRAM), program)) {
        glUseProgramObjectARB(program);
    }
}

void glStateMatrixMode(GLenum mode)
{
    if (changes(cached(ROW_MATRIX_MODE), mode)) {
        glMatrixMode(mode);
    }
}

void glStateLineWidth(GLfloat width)
{
    if (changes(cached(ROW_LINE_WIDTH), width)) {
        glLineWidth(width);
    }
}

void glStatePointSize(GLfloat size)
{
    if (changes(cached(ROW_POINT_SIZE), size)) {
        glPointSize(size);
    }
}

void glStateColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    // The current colour has no cache entry, in line with its NOT_CACHED row, and is issued each
    // time.
    glColor4f(r, g, b, a);
}

// Puts the canvas projection of the layer's size over an identity modelview.
static void putCanvasProjection()
{
    // The origin is the lower left corner: on a 640 by 480 canvas, (0, 0) lands on the lower left
    // corner of the viewport and (640, 480) on the upper right. The top of both stacks is
    // overwritten, so glStateCanvas has to push before the first use. Modelview mode is left
    // selected.
    glStateMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, state.canvasWidth, 0, state.canvasHeight, 0, 1);
    glStateMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void glStateCanvas(int width, int height)
{
    // A held canvas keeps its size whatever is asked for, and asking again for the size already in
    // place makes no GL call.
    if (state.canvasHolds != 0 || (state.canvasEntered && width == state.canvasWidth && height == state.canvasHeight)) {
        return;
    }
    state.canvasWidth = width;
    state.canvasHeight = height;
    // Only the first entry pushes. A change of size, say from 640 by 480 to 800 by 600, rewrites
    // the projection above the pushed matrices, so one pop per stack in glStateView3d is enough.
    if (!state.canvasEntered) {
        state.canvasEntered = 1;
        glStateEnable(GL_DEPTH_TEST, 0);
        glStateMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glStateMatrixMode(GL_PROJECTION);
        glPushMatrix();
    }
    putCanvasProjection();
}

// Does nothing unless a canvas is in place and not held, so callers need not know whether there is
// one to leave.
void glStateView3d()
{
    if (!state.canvasEntered || state.canvasHolds != 0) {
        return;
    }
    // Cleared before the pops and the hook, so a call back into here would find nothing left to
    // pop.
    state.canvasEntered = 0;
    glStateMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glStateMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glStateMatrixMode(GL_MODELVIEW);
    // Depth testing is switched on outright; its setting from before the canvas was not kept.
    glStateEnable(GL_DEPTH_TEST, 1);
    hookViewRestore();
}

// Holds nest, and only the outermost one sets the canvas: sizes passed by inner holds are ignored.
void glStateCanvasHold(int width, int height)
{
    if (state.canvasHolds != 0) {
        state.canvasHolds++;
        return;
    }
    // The canvas goes in before the count rises, because glStateCanvas does nothing while a hold
    // stands.
    glStateCanvas(width, height);
    state.canvasHolds = 1;
}

// Returns the holds that remain. With two holds, the first release gives 1 and leaves the canvas
// in place, the second gives 0 and goes back to the 3D view. Releases must match holds one to one.
int glStateCanvasRelease()
{
    if (state.canvasHolds == 1) {
        // Cleared first, since glStateView3d returns early while a hold stands.
        state.canvasHolds = 0;
        glStateView3d();
        return 0;
    }
    return --state.canvasHolds;
}

int glStateCanvasHolds()
{
    return state.canvasHolds;
}

// The mask has one bit per unit, so 3 stands for units 0 and 1; texturing itself is enabled on the
// active unit only. Nothing is switched off after the draw, so in a run of such draws the cache
// drops the repeated calls and glStateSettle cleans up once.
void glStateTexturedDraw(GLenum source, GLenum destination, unsigned units)
{
    state.drawsLeft = 1;
    state.leftUnits |= units;
    glStateBlendFunc(source, destination);
    glStateEnable(GL_BLEND, 1);
    glStateEnable(GL_TEXTURE_2D, 1);
}

// Ends a run of canvas and textured draws. A held canvas survives, as glStateView3d leaves it
// alone, but blending and textures are reset even then.
void glStateSettle()
{
    glStateView3d();
    if (!state.drawsLeft) {
        return;
    }
    state.drawsLeft = 0;
    // NOTE: units from the last to the first, so the lowest one that held a texture stays active.
    for (int unit = GL_STATE_TEXTURE_UNITS - 1; unit >= 0; unit--) {
        // With leftUnits at 3, unit 1 is cleared first and unit 0 second.
        if (state.leftUnits & (1u << unit)) {
            glStateActiveTexture((unsigned)unit);
            glStateBindTexture(0);
            glStateEnable(GL_TEXTURE_2D, 0);
        }
    }
    state.leftUnits = 0;
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStateEnable(GL_BLEND, 0);
    // Matters when the mask was 0: texturing was then enabled on the active unit, which the loop
    // did not visit. After a visited unit the cache normally drops this call.
    glStateEnable(GL_TEXTURE_2D, 0);
}

void glStateCallList(GLuint list)
{
    glCallList(list);
    // A list can change state without the setters seeing it, so all that was known is dropped.
    glStateInvalidate();
}

void glStateNewList(GLuint list, GLenum mode)
{
    glNewList(list, mode);
    // From here on changes() lets each call through, so the list does not depend on what happened
    // to be set when it was recorded.
    state.recording = 1;
}

void glStateEndList()
{
    glEndList();
    state.recording = 0;
    // In a GL_COMPILE list the calls were stored and not run, yet changes() remembered them, so
    // the cache no longer describes what GL has.
    glStateInvalidate();
}

// ---------------------------------------------------------------------------------------------
// Reading the table back, putting a base or a snapshot back, comparing snapshots.
// ---------------------------------------------------------------------------------------------

void glStateSaveSceneBase()
{
    // Takes what GL has at this moment, so it must run while the camera's matrices are on top of
    // their stacks; with a canvas in place it would save the canvas projection as the scene's.
    glGetDoublev(GL_MODELVIEW_MATRIX, state.sceneModelview);
    glGetDoublev(GL_PROJECTION_MATRIX, state.sceneProjection);
    glGetIntegerv(GL_VIEWPORT, state.sceneViewport);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &state.sceneModelviewDepth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &state.sceneProjectionDepth);
    state.sceneSaved = 1;
}

// Offset of a row's first value in a snapshot.
static int rowOffset(RowId id)
{
    // Repeats the walk of glStateCapture up to the row. The 21 single-value rows before LIGHT put
    // it at 21; LIGHT has 8 values, so LIGHT_AMBIENT begins at 29 and the ambient colour of light
    // 2 at 29 + 2 * 4 = 37.
    int at = 0;
    for (int row = 0; row < id; row++) {
        at += scopeCopies(ROWS[row].scope) * ROWS[row].count;
    }
    return at;
}

// Makes the copy of a row current: its texture unit or client unit; returns the index its
// reader and writer take.
static int selectCopy(const Row &row, int copy)
{
    // Calls GL past the cache, so whoever uses this has to put the units back, as glStateCapture
    // does, or invalidate, as putBack does. Lights and faces need no selection, since GL takes
    // them as an argument.
    if (row.scope == SCOPE_UNIT) {
        glActiveTexture(GL_TEXTURE0 + copy);
    } else if (row.scope == SCOPE_CLIENT_UNIT) {
        glClientActiveTexture(GL_TEXTURE0 + copy);
    }
    return copy;
}

// Reads the whole table into one flat array, row after row and copy after copy. The setters' cache
// stays right because the units moved on the way are put back at the end. The canvas fields are
// left at zero for glStateBegin to fill.
void glStateCapture(GlStateSnapshot *snapshot)
{
    memset(snapshot, 0, sizeof(*snapshot));
    // GL_TEXTURE0 is the fallback should a query leave its variable untouched.
    GLint active = GL_TEXTURE0, clientActive = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientActive);
    int at = 0;
    for (const Row &row : ROWS) {
        for (int copy = 0; copy < scopeCopies(row.scope); copy++) {
            // A reader may write more values than the row has, four or sixteen for a row of one,
            // so it fills a buffer and only row.count of them are copied. Reading straight into
            // the snapshot would run over the values that follow.
            double values[ROW_VALUE_MAX] = {};
            row.read(row.parameter, selectCopy(row, copy), values);
            memcpy(&snapshot->values[at], values, sizeof(double) * row.count);
            at += row.count;
        }
    }
    // NOTE: reading the per-unit rows moved the active units; the snapshot keeps the caller's.
    snapshot->values[rowOffset(ROW_ACTIVE_TEXTURE)] = active;
    snapshot->values[rowOffset(ROW_CLIENT_ACTIVE_TEXTURE)] = clientActive;
    glActiveTexture((GLenum)active);
    glClientActiveTexture((GLenum)clientActive);
    glGetError();  // a query the driver does not know must not show up as the caller's error
}

// Fills values with a row's scene-base value for one copy; returns 0 for stack depths (not set).
static int baseValues(const Row &row, int copy, double *values)
{
    static const double IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    switch (row.baseKind) {
    case BASE_STACK:
        // A depth is not a value to write; unwindStacks deals with it.
        return 0;
    case BASE_IDENTITY:
        memcpy(values, IDENTITY, sizeof(IDENTITY));
        return 1;
    case BASE_SCENE:
        // The viewport is saved as integers and converted here; the two matrices are already
        // doubles.
        if (row.parameter == GL_VIEWPORT) {
            for (int i = 0; i < 4; i++) {
                values[i] = state.sceneViewport[i];
            }
        } else {
            memcpy(values, row.parameter == GL_PROJECTION_MATRIX ? state.sceneProjection : state.sceneModelview,
                   sizeof(double) * 16);
        }
        // 0 until a scene base was saved, so that zeroed matrices are never loaded. putBack then
        // leaves projection and viewport alone, while the modelview stays at the identity it
        // loaded itself.
        return state.sceneSaved;
    case BASE_LIGHT0:
        // Light 0 goes on to the row's values, white for diffuse and specular; the other lights
        // get black with alpha 1, which matches GL's own defaults.
        if (copy != 0) {
            const double dark[4] = {0, 0, 0, 1};
            memcpy(values, dark, sizeof(dark));
            return 1;
        }
        break;
    case BASE_VALUES:
        break;
    }
    // Copies all four values whatever the row's count; the writer uses as many as it needs.
    memcpy(values, row.base, sizeof(row.base));
    return 1;
}

// Pops the attribute and matrix stacks down to the depths of a snapshot (what a script pushed
// and left), so that the values put back after are the ones that stay.
static void unwindStacks(const double *depths)
{
    // Starts at 0, so a query that gives nothing pops nothing. The attribute stacks come first
    // because popping one may bring back the matrix mode and the active unit, which the steps
    // below then set for themselves.
    GLint depth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    // The depth is counted down here and not queried again, so the loop ends even when a pop has
    // no effect. Nothing is pushed if the stack is already lower than asked.
    for (; depth > (GLint)depths[0]; depth--) {
        glPopAttrib();
    }
    glGetIntegerv(GL_CLIENT_ATTRIB_STACK_DEPTH, &depth);
    for (; depth > (GLint)depths[1]; depth--) {
        glPopClientAttrib();
    }
    const GLenum stacks[] = {GL_MODELVIEW, GL_PROJECTION};
    const GLenum queries[] = {GL_MODELVIEW_STACK_DEPTH, GL_PROJECTION_STACK_DEPTH};
    // depths holds attribute, client attribute, modelview and projection in that order, so the
    // matrix stacks are at 2 and 3; glStateEnd fills it the same way.
    for (int i = 0; i < 2; i++) {
        glGetIntegerv(queries[i], &depth);
        glMatrixMode(stacks[i]);
        for (; depth > (GLint)depths[2 + i]; depth--) {
            glPopMatrix();
        }
    }
    // Each unit has a texture stack of its own, reached through the active unit. They go down to
    // 1, the depth of a stack nothing was pushed on. Matrix mode and active unit are left moved,
    // and putBack, called next, sets both.
    glMatrixMode(GL_TEXTURE);
    for (unsigned unit = 0; unit < GL_STATE_TEXTURE_UNITS; unit++) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
        for (; depth > 1; depth--) {
            glPopMatrix();
        }
    }
}

// Writes every row from values (a snapshot, or null for the scene base).
static void putBack(const GlStateSnapshot *snapshot)
{
    glGetError();
    glDisable(GL_COLOR_MATERIAL);  // materials go back as they are, not from the current colour
    // Overwrites the top modelview matrix, which the MODELVIEW_MATRIX row, well after the lights
    // in the table, loads again.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();  // light positions and directions are eye-space values
    int at = 0;
    for (const Row &row : ROWS) {
        for (int copy = 0; copy < scopeCopies(row.scope); copy++) {
            double values[ROW_VALUE_MAX] = {};
            int set = snapshot ? 1 : baseValues(row, copy, values);
            if (snapshot) {
                memcpy(values, &snapshot->values[at], sizeof(double) * row.count);
            }
            // In a snapshot the stack depths are skipped by their null writer; in the scene base a
            // row can also be skipped because no scene was saved.
            if (row.write && set) {
                row.write(row.parameter, selectCopy(row, copy), values);
            }
            // Advances for skipped rows too, or the rows after them would take the wrong values.
            at += row.count;
        }
    }
    // The writers called GL directly, so what the setters remember no longer holds.
    glStateInvalidate();
    glGetError();  // a state the driver lacks (no shaders, no buffers) is simply not there
}

// Forgets the canvas and what draws left: the state is put back from the table, not undone.
static void forgetCanvas()
{
    // Makes no GL call and pops nothing: matrices pushed by glStateCanvas stay on their stacks.
    // Width and height can stay too, since they count only while canvasEntered is set.
    state.canvasEntered = state.canvasHolds = state.drawsLeft = 0;
    state.leftUnits = 0;
}

// Sets the scene base for what runs until glStateEnd. With null nothing is saved, and glStateEnd
// given null then goes back to the scene base instead.
void glStateBegin(GlStateSnapshot *saved)
{
    if (saved) {
        glStateCapture(saved);
        // glStateEnd reads these six back by index, so the order must match there. If a canvas is
        // in place, its pushed matrices stay below the base, and restoring canvasEntered later
        // lets glStateView3d pop them.
        const int canvas[6] = {state.canvasEntered, state.canvasWidth, state.canvasHeight, state.canvasHolds,
                               state.drawsLeft, (int)state.leftUnits};
        memcpy(saved->canvas, canvas, sizeof(canvas));
    }
    forgetCanvas();
    glStateSetSceneBase();
}

// Works in a fixed order: stacks, then values, then the layer's own flags. The cache is empty
// afterwards, so the next setter calls reach GL.
void glStateEnd(const GlStateSnapshot *saved)
{
    double depths[4] = {};
    if (saved) {
        const RowId stacks[] = {ROW_ATTRIB_STACK_DEPTH, ROW_CLIENT_ATTRIB_STACK_DEPTH, ROW_MODELVIEW_STACK_DEPTH,
                                ROW_PROJECTION_STACK_DEPTH};
        for (int i = 0; i < 4; i++) {
            depths[i] = saved->values[rowOffset(stacks[i])];
        }
    } else {
        // The attribute depths stay 0, which empties those stacks. A matrix stack cannot be
        // shallower than 1, so that is the floor when no scene was saved.
        depths[2] = state.sceneSaved ? state.sceneModelviewDepth : 1;
        depths[3] = state.sceneSaved ? state.sceneProjectionDepth : 1;
    }
    unwindStacks(depths);
    putBack(saved);
    forgetCanvas();
    if (saved) {
        // These flags hold again because the stacks are unwound only to the saved depth, with the
        // matrices a canvas pushed still on them.
        state.canvasEntered = saved->canvas[0];
        state.canvasWidth = saved->canvas[1];
        state.canvasHeight = saved->canvas[2];
        state.canvasHolds = saved->canvas[3];
        state.drawsLeft = saved->canvas[4];
        state.leftUnits = (unsigned)saved->canvas[5];
    }
}

// Sets values only: the stacks are not unwound and the canvas flags are untouched, which
// glStateBegin sees to itself.
void glStateSetSceneBase()
{
    putBack(nullptr);
}

// Appends "NAME[copy] values (was values)" to text.
static void describeOne(const Row &row, int copy, const double *before, const double *after, char *text,
                        size_t size)
{
    // Continues after what text already holds. Light 2 with its ambient colour turned from black
    // to red adds "GL_LIGHT_AMBIENT[2] 1 0 0 1 (was 0 0 0 1)".
    size_t used = strlen(text);
    auto append = [&](const char *format, auto... arguments) {
        if (used < size) {
            // snprintf returns the length it wanted, not what it wrote, so used can pass size:
            // with 10 of 16 used and 12 wanted it becomes 22, the text is cut but terminated, and
            // later appends are skipped.
            int n = snprintf(text + used, size - used, format, arguments...);
            used += n > 0 ? (size_t)n : 0;
        }
    };
    append(used ? ", %s" : "%s", row.name);
    if (row.scope != SCOPE_ONE) {
        append("[%d]", copy);
    }
    for (int i = 0; i < row.count; i++) {
        append(" %g", after[i]);
    }
    append(" (was");
    for (int i = 0; i < row.count; i++) {
        append(" %g", before[i]);
    }
    append(")");
}

// Counts copies and not rows, so two lights that differ in the same row give 2. Counting goes on
// when the text is full, so the result can exceed what the text lists.
int glStateDescribeDifferences(const GlStateSnapshot *before, const GlStateSnapshot *after, char *text,
                               size_t size, GlStateRows rows)
{
    int differences = 0;
    if (size > 0) {
        text[0] = '\0';
    }
    int at = 0;
    for (const Row &row : ROWS) {
        for (int copy = 0; copy < scopeCopies(row.scope); copy++) {
            const double *a = &before->values[at];
            const double *b = &after->values[at];
            int compared = rows == GL_STATE_ALL_ROWS || row.givenBack;
            // Compared bit by bit with no tolerance: 0.0 and -0.0 differ, and so do values that
            // moved by rounding.
            if (compared && memcmp(a, b, sizeof(double) * row.count) != 0) {
                differences++;
                describeOne(row, copy, a, b, text, size);
            }
            at += row.count;
        }
    }
    return differences;
}
