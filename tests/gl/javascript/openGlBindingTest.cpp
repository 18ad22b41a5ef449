/*
 * Runs short scripts in a Duktape interpreter that has the OpenGL functions and constants bound to
 * its global object, and checks them from three sides: the text a script evaluates to, the GL
 * state read natively afterwards, and the lines a refused call logs. SetUp prepares GL first and
 * then builds the heap, so a test begins with fresh script globals, while the cases within one
 * test share heap and GL state and can depend on their order. Many tests end by asking glGetError,
 * which keeps an error until it is read and so covers the calls before it.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scriptEval.h"
#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/javascript/bindings/openGlBinding.h"
#include "system/javascript/bindings/opengl.h"

namespace {

// The scripts and expected values repeat this size as literals, such as [0,0,64,64,7] for the
// viewport and the 64 in glOrtho, so a change here has to be carried into them.
constexpr int WINDOW_SIZE = 64;  // pixels of a side of the test window

// Scripts reach GL through run, and the test reads the same context with plain GL calls, so the
// binding is checked against GL itself and not against its own getters alone.
class OpenGlBindingTest : public GlTest {
protected:
    OpenGlBindingTest() : GlTest(WINDOW_SIZE, WINDOW_SIZE, 0) {}
    // Owned by the fixture. A test that needs a different registration destroys this heap and
    // stores its own here, so TearDown destroys whichever heap is current.
    duk_context *ctx = nullptr;

    void SetUp() override
    {
        GlTest::SetUp();
        ctx = duk_create_heap_default();
        // A failed ASSERT leaves SetUp at once, so nothing is registered on a null heap and the
        // test body is skipped. TearDown still runs then; duk_destroy_heap does nothing for null.
        ASSERT_NE(ctx, nullptr);
        bindingsOpenGlRegister(ctx);
    }
    void TearDown() override { duk_destroy_heap(ctx); }

    // Evaluates script code; its result as text, or "error: " and the error.
    std::string run(const std::string &code) { return scriptEval(ctx, code); }
};

// Reads count floats of GL state natively.
std::vector<float> glState(GLenum name, int count)
{
    // GL writes as many values as the state has, whatever count says: 16 for a matrix, the largest
    // state read here, and 4 for a colour. The buffer therefore holds 16, and count, at most 16,
    // picks how many of the first values are returned.
    float values[16] = {};
    glGetFloatv(name, values);
    return std::vector<float>(values, values + count);
}

// Walks the enumerable keys of the global object; the this passed to forEach makes this[k] inside
// the callback look in the global object too. 318 + 3 gives the 321 functions. A name counts only
// with the right type, so a GL_ name bound to something other than a number would lower the second
// figure.
TEST_F(OpenGlBindingTest, RegistersTheFunctionsAndConstantsOfOpenGl11)
{
    // The 318 entry points and the three client-array copies (glVertexPointerFloats …).
    EXPECT_EQ(run("var f = 0, c = 0;"
                  "Object.keys(this).forEach(function (k) {"
                  "  if (/^gl[A-Z]/.test(k) && typeof this[k] === 'function') f++;"
                  "  if (/^GL_/.test(k) && typeof this[k] === 'number') c++;"
                  "}, this);"
                  "f + ' ' + c"),
              "321 531");
    // Values are compared as the text the script gives. 4294967295 shows that a constant with its
    // top bit set stays unsigned and does not turn into -1. A function's length is the number of
    // its C parameters, such as 10 for glMap2f. The assignment to GL_2D has to stay last: it
    // overwrites the constant in the heap that the other cases share.
    struct Case {
        const char *expression, *value;
    } cases[] = {
        {"GL_2D", "1536"},
        {"GL_ZOOM_Y", "3351"},
        {"GL_CLIENT_ALL_ATTRIB_BITS", "4294967295"},
        {"GL_TRIANGLES", "4"},
        {"GL_VERSION_1_1 + GL_VERSION_1_2 + GL_VERSION_1_3", "3"},
        {"typeof GL_TEXTURE0", "undefined"},
        {"typeof GL_ALL_CLIENT_ATTRIB_BITS", "undefined"},
        {"typeof GL_CLAMP_TO_EDGE", "undefined"},
        {"typeof glGetString + typeof glTexImage2D + typeof glCallLists", "undefinedundefinedundefined"},
        {"typeof glTexParameterf + typeof glSelectBuffer", "functionfunction"},
        {"[glFlush.length, glBegin.length, glMap2f.length, glBitmap.length].join()", "0,1,10,7"},
        {"GL_2D = 5; GL_2D", "5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.expression), c.value) << c.expression;
    }
}

// Pins down the conversion for each C type through state that GL keeps. For unsigned types
// negatives become 0, numbers too large for 32 bits become the maximum, and a byte then keeps the
// low bits: 300 gives 300 - 256 = 44, and 256 gives 0. For signed types 2.9 is cut to 2, 1e12 is
// held at 2147483647, and a short keeps the low 16 bits: 70000 - 65536 = 4464. Strings are not
// parsed: '5' gives 0 as an integer and '1' gives NaN as a double.
TEST_F(OpenGlBindingTest, ConvertsArgumentsByTheirGlType)
{
    const float NAN_VALUE = NAN;
    // A missing floating-point argument arrives as NaN, as the second coordinate of
    // glTexCoord2d('1') shows, and an extra argument is ignored. For booleans a nonzero number is
    // true, so 0.5 gives 1, while NaN and the string 'true' give 0.
    struct Case {
        const char *script;
        // Names state that keeps what the call passed. Components the call does not take read back
        // as GL's defaults: 0 for the third texture coordinate, 1 for the fourth and for alpha.
        GLenum state;
        // Its size also decides how many values are compared: 1 for the depth mask, 4 for a
        // colour.
        std::vector<float> expected;
    } cases[] = {
        {"glColor3ub(300, 0, 0)", GL_CURRENT_COLOR, {44 / 255.0f, 0, 0, 1}},
        {"glColor3ub(-5, 255, 256)", GL_CURRENT_COLOR, {0, 1, 0, 1}},
        {"glColor3ui(-1, 4294967295, 1e20)", GL_CURRENT_COLOR, {0, 1, 1, 1}},
        {"glTexCoord2s(70000, -70000)", GL_CURRENT_TEXTURE_COORDS, {4464, -4464, 0, 1}},
        {"glTexCoord2i(2.9, -2.9)", GL_CURRENT_TEXTURE_COORDS, {2, -2, 0, 1}},
        {"glTexCoord2i(1e12, -1e12)", GL_CURRENT_TEXTURE_COORDS, {2147483647.0f, -2147483648.0f, 0, 1}},
        {"glTexCoord3i('5', NaN, null)", GL_CURRENT_TEXTURE_COORDS, {0, 0, 0, 1}},
        {"glTexCoord2d('1')", GL_CURRENT_TEXTURE_COORDS, {NAN_VALUE, NAN_VALUE, 0, 1}},
        {"glTexCoord2f(1e300, -1e300)", GL_CURRENT_TEXTURE_COORDS, {INFINITY, -INFINITY, 0, 1}},
        {"glLineStipple(2.9, 65541)", GL_LINE_STIPPLE_REPEAT, {2}},
        {"glLineStipple(2, 65541)", GL_LINE_STIPPLE_PATTERN, {5}},
        {"glDepthMask(true)", GL_DEPTH_WRITEMASK, {1}},
        {"glDepthMask(0)", GL_DEPTH_WRITEMASK, {0}},
        {"glDepthMask(GL_TRUE)", GL_DEPTH_WRITEMASK, {1}},
        {"glDepthMask(NaN)", GL_DEPTH_WRITEMASK, {0}},
        {"glColorMask(true, false, 1, 'true')", GL_COLOR_WRITEMASK, {1, 0, 1, 0}},
        {"glColorMask(GL_TRUE, GL_TRUE, 0.5, GL_FALSE)", GL_COLOR_WRITEMASK, {1, 1, 1, 0}},
        {"glEdgeFlag(0)", GL_EDGE_FLAG, {0}},
        {"glEdgeFlag(GL_TRUE)", GL_EDGE_FLAG, {1}},
        {"glClearColor(0.25, 0.5, 0.75, 1, 'extra')", GL_COLOR_CLEAR_VALUE, {0.25, 0.5, 0.75, 1}},
    };
    for (const Case &c : cases) {
        // A GL function without a result gives undefined; a thrown error would show here as its
        // "error: " text.
        EXPECT_EQ(run(c.script), "undefined") << c.script;
        std::vector<float> state = glState(c.state, (int)c.expected.size());
        for (size_t i = 0; i < c.expected.size(); i++) {
            // NaN is unequal even to itself, so an equality check could not pass for it.
            if (std::isnan(c.expected[i])) {
                EXPECT_TRUE(std::isnan(state[i])) << c.script << " [" << i << "] " << state[i];
            } else {
                EXPECT_FLOAT_EQ(state[i], c.expected[i]) << c.script << " [" << i << "]";
            }
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// GLboolean results have to arrive as real script booleans, hence the === comparisons, and the
// others as numbers. The error codes are decimal: 1280 is 0x500, GL_INVALID_ENUM, and 1284 is
// 0x504, GL_STACK_UNDERFLOW, raised because the matrix stack holds a single entry. Reading the
// error in the script also clears it, so the next case starts without one.
TEST_F(OpenGlBindingTest, ReturnsResultsByTheirGlType)
{
    struct Case {
        const char *script, *result;
    } cases[] = {
        {"typeof glIsEnabled(GL_LIGHTING)", "boolean"},
        {"glEnable(GL_LIGHTING); glIsEnabled(GL_LIGHTING) === true", "true"},
        {"glDisable(GL_LIGHTING); glIsEnabled(GL_LIGHTING) === false", "true"},
        {"glGetError()", "0"},
        {"glEnable(12345); glGetError()", "1280"},
        {"glPopMatrix(); glGetError()", "1284"},
        {"var list = glGenLists(2); [typeof list, list > 0, typeof glIsList(list)].join()", "number,true,boolean"},
        {"glRenderMode(GL_RENDER)", "0"},
        {"glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 45); glIsTexture(0)", "false"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.script), c.result) << c.script;
    }
}

// How many elements a call uses depends on its other arguments: glGetLightfv gives 1 value for
// GL_SPOT_CUTOFF and 4 for GL_AMBIENT. Output replaces only that many elements, so the fifth 7 of
// the viewport case survives. Input that is too short is filled up with 0, so glColor4fv([0.5])
// sets 0.5,0,0,0.
TEST_F(OpenGlBindingTest, ArraysCarryEveryValueTheEntryPointUses)
{
    // For an evaluator map the elements needed are the distance to the last point plus the size of
    // a point. glMap1f with stride 4, order 2 and 3 values a point reads (2 - 1) * 4 + 3 = 7
    // elements and passes over the 99; glMap2d reads (2 - 1) * 9 + (3 - 1) * 3 + 3 = 18. The
    // colour read as integers is only compared with 0, because GL scales colours to the whole
    // integer range for that query.
    struct Case {
        const char *script, *result;
    } cases[] = {
        {"var a = []; glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, a); JSON.stringify(a)", "[180]"},
        {"glClearColor(0.25, 0.5, 0.75, 1); var a = []; glGetFloatv(GL_COLOR_CLEAR_VALUE, a); JSON.stringify(a)",
         "[0.25,0.5,0.75,1]"},
        {"var a = [7, 7, 7, 7, 7]; glGetIntegerv(GL_VIEWPORT, a); JSON.stringify(a)", "[0,0,64,64,7]"},
        {"var a = []; glGetBooleanv(GL_COLOR_WRITEMASK, a); JSON.stringify(a)", "[true,true,true,true]"},
        {"var a = []; glGetLightfv(GL_LIGHT0, GL_AMBIENT, a); JSON.stringify(a)", "[0,0,0,1]"},
        {"glLightfv(GL_LIGHT1, GL_DIFFUSE, [0.5, 0.25, 0.125, 1]); var a = [];"
         "glGetLightfv(GL_LIGHT1, GL_DIFFUSE, a); JSON.stringify(a)",
         "[0.5,0.25,0.125,1]"},
        {"glLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, [1, 2, 3]); var a = [];"
         "glGetLightiv(GL_LIGHT1, GL_SPOT_DIRECTION, a); JSON.stringify(a)",
         "[1,2,3]"},
        {"glMaterialfv(GL_FRONT, GL_EMISSION, [0.5, 0.5, 0.25, 1]); var a = [];"
         "glGetMaterialfv(GL_FRONT, GL_EMISSION, a); JSON.stringify(a)",
         "[0.5,0.5,0.25,1]"},
        {"glFogfv(GL_FOG_COLOR, [1, 0.5, 0, 1]); var a = []; glGetFloatv(GL_FOG_COLOR, a); JSON.stringify(a)",
         "[1,0.5,0,1]"},
        {"glClipPlane(GL_CLIP_PLANE0, [1, 2, 3, 4]); var a = []; glGetClipPlane(GL_CLIP_PLANE0, a);"
         "JSON.stringify(a)",
         "[1,2,3,4]"},
        {"var m = []; for (var i = 1; i <= 16; i++) m.push(i); glLoadMatrixf(m); var a = [];"
         "glGetDoublev(GL_MODELVIEW_MATRIX, a); glLoadIdentity(); a.join()",
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"},
        {"glColor4fv([0.5]); var a = []; glGetFloatv(GL_CURRENT_COLOR, a); JSON.stringify(a)", "[0.5,0,0,0]"},
        {"glColor4ubv([300, 255, 0, 255]); var a = []; glGetIntegerv(GL_CURRENT_COLOR, a); a[0] > 0 && a[3] > 0",
         "true"},
        {"glEdgeFlagv([false]); var a = []; glGetBooleanv(GL_EDGE_FLAG, a); glEdgeFlagv([1]);"
         "var b = []; glGetBooleanv(GL_EDGE_FLAG, b); JSON.stringify([a, b])",
         "[[false],[true]]"},
        {"var t = []; glGenTextures(20, t); glBindTexture(GL_TEXTURE_2D, t[19]);"
         "var made = glIsTexture(t[19]); glPrioritizeTextures(20, t, [0.5]);"
         "var resident = glAreTexturesResident(20, t, []); glDeleteTextures(20, t);"
         "[t.length, t[0] !== t[19], made, typeof resident, glIsTexture(t[19])].join()",
         "20,true,true,boolean,false"},
        {"var v = []; for (var i = 0; i < 32; i++) v.push(i / 31);"
         "glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 32, v); var a = []; glGetPixelMapfv(GL_PIXEL_MAP_R_TO_R, a);"
         "[a.length, a[0], a[31]].join()",
         "32,0,1"},
        {"glMap1f(GL_MAP1_VERTEX_3, 0, 1, 4, 2, [1, 2, 3, 99, 4, 5, 6]); var c = [], o = [], d = [];"
         "glGetMapfv(GL_MAP1_VERTEX_3, GL_COEFF, c); glGetMapiv(GL_MAP1_VERTEX_3, GL_ORDER, o);"
         "glGetMapdv(GL_MAP1_VERTEX_3, GL_DOMAIN, d); JSON.stringify([c, o, d])",
         "[[1,2,3,4,5,6],[2],[0,1]]"},
        {"var p = []; for (var i = 0; i < 18; i++) p.push(i);"
         "glMap2d(GL_MAP2_VERTEX_3, 0, 1, 9, 2, 0, 2, 3, 3, p); var c = [], o = [];"
         "glGetMapdv(GL_MAP2_VERTEX_3, GL_COEFF, c); glGetMapiv(GL_MAP2_VERTEX_3, GL_ORDER, o);"
         "[c.length, c[17], o.join('x')].join()",
         "18,17,2x3"},
        {"glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, [0, 0, 0, 0]);"
         "glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, [0.25, 0.5, 0.75, 1]); var a = [];"
         "glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, a); JSON.stringify(a)",
         "[0.25,0.5,0.75,1]"},
        {"glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, [1, 0, 0.5, 1]); var a = [];"
         "glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, a); JSON.stringify(a)",
         "[1,0,0.5,1]"},
        {"glTexGendv(GL_S, GL_OBJECT_PLANE, [1, 2, 3, 4]); var a = [];"
         "glGetTexGendv(GL_S, GL_OBJECT_PLANE, a); JSON.stringify(a)",
         "[1,2,3,4]"},
        {"var p = []; for (var i = 0; i < 128; i++) p.push(i); glPolygonStipple(p);"
         "var q = []; glGetPolygonStipple(q); [q.length, q[0], q[127]].join()",
         "128,0,127"},
    };
    // The scripts run in one heap, so a variable such as a lives on into the next case; the
    // scripts assign new arrays at the start to keep old elements out of the result.
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.script), c.result) << c.script;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(OpenGlBindingTest, MatrixFunctionsTakeSixteenElements)
{
    // The projection matrix goes through the double version and the modelview matrix through the
    // float version; multiplied onto the identity, m comes back unchanged. The two 99s after the
    // sixteenth element must have no effect. Halves are exact in float, so no rounding enters.
    EXPECT_EQ(run("var m = []; for (var i = 0; i < 16; i++) m.push(i + 0.5);"
                  "glMatrixMode(GL_PROJECTION); glLoadMatrixd(m);"
                  "glMatrixMode(GL_MODELVIEW); glLoadIdentity(); glMultMatrixf(m.concat([99, 99]))"),
              "undefined");
    // Both matrices can be read whatever glMatrixMode selects, so the script may leave the mode at
    // modelview.
    std::vector<float> projection = glState(GL_PROJECTION_MATRIX, 16);
    std::vector<float> modelview = glState(GL_MODELVIEW_MATRIX, 16);
    for (int i = 0; i < 16; i++) {
        EXPECT_FLOAT_EQ(projection[i], i + 0.5f) << i;
        EXPECT_FLOAT_EQ(modelview[i], i + 0.5f) << i;
    }
}

// On the output side a pack row length of 128 bits puts the rows 16 bytes apart, which an
// alignment of 8 leaves as it is. GL writes 4 bytes a row, so the array gets 31 * 16 + 4 = 500
// elements. Row 1 starts at q[16] and holds p[8] to p[11], hence 8 and 11; row 31 starts at q[496]
// and holds p[31 * 8] = 248.
TEST_F(OpenGlBindingTest, PixelStoreDecidesTheBytesOfAStipple)
{
    // Rows of 64 bits: the script's array holds 32 rows of 8 bytes, of which GL takes the first 4.
    EXPECT_EQ(run("var p = []; for (var i = 0; i < 256; i++) p.push(i);"
                  "glPixelStorei(GL_UNPACK_ROW_LENGTH, 64); glPolygonStipple(p);"
                  "glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);"
                  "glPixelStorei(GL_PACK_ALIGNMENT, 8); glPixelStorei(GL_PACK_ROW_LENGTH, 128);"
                  "var q = []; glGetPolygonStipple(q); [q.length, q[0], q[3], q[16], q[19], q[496]].join()"),
              "500,0,3,8,11,248");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A refusal is a log line and an ignored call, not an exception, so the script goes on to its next
// statement. Arguments are numbered from 1, and a missing one is reported as 'undefined'. A string
// is refused although it has a length and can be indexed.
TEST_F(OpenGlBindingTest, RefusesArgumentsThatAreNotArrays)
{
    struct Case {
        // Searched for as a part of the log, so it may stop early, as the last case does before
        // the text of the function.
        const char *script, *line;
    } cases[] = {
        {"glColor4fv(5)", "ERROR: glColor4fv: argument 1 '5' is not an array, call ignored!"},
        {"glGetFloatv(GL_VIEWPORT, null)", "ERROR: glGetFloatv: argument 2 'null' is not an array, call ignored!"},
        {"glRectfv([0, 0], '1,1')", "ERROR: glRectfv: argument 2 '1,1' is not an array, call ignored!"},
        {"glLoadMatrixf({})", "ERROR: glLoadMatrixf: argument 1 '[object Object]' is not an array, call ignored!"},
        {"glPrioritizeTextures(1, [1])",
         "ERROR: glPrioritizeTextures: argument 3 'undefined' is not an array, call ignored!"},
        {"glSelectBuffer(4)", "ERROR: glSelectBuffer: argument 2 'undefined' is not an array, call ignored!"},
        {"glFeedbackBuffer(4, GL_2D, true)",
         "ERROR: glFeedbackBuffer: argument 3 'true' is not an array, call ignored!"},
        {"glAreTexturesResident(1, [1], glFlush)",
         "ERROR: glAreTexturesResident: argument 3 'function "},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        EXPECT_EQ(run(std::string(c.script) + "; 'went on'"), "went on") << c.script;
        std::string log = logCaptureStop();
        EXPECT_NE(log.find(c.line), std::string::npos) << c.script << "\n" << log;
    }
    // White is GL's initial colour, so the refused glColor4fv(5) left the current colour alone.
    std::vector<float> white = {1, 1, 1, 1};
    EXPECT_EQ(glState(GL_CURRENT_COLOR, 4), white);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The limit of 1048576 is applied after conversion, which is why Infinity and 4294967296 are both
// reported as 2147483647. glMap1f would need 29 * 1000000000 + 3 = 29000000003 elements and the
// bitmap 125000 bytes * 1000000 rows. Such spans do not fit in 32 bits, so they have to be
// calculated in a wider type; a wrapped result could fall below the limit and let the call
// through.
TEST_F(OpenGlBindingTest, RefusesSizesBeyondTheLimits)
{
    struct Case {
        // The spans follow from the arguments: glMap2d needs (2 - 1) * 4 + (2 - 1) * 2000000000 +
        // 4 = 2000000008, and the stipple 2000000000 skipped rows * 4 bytes + 128. The stipple
        // script sets the skipped rows back to 0 because that GL state would outlast it.
        const char *script, *line;
    } cases[] = {
        {"glGenTextures(-1, [])", "ERROR: glGenTextures: n -1 is out of range 0 to 1048576, call ignored"},
        {"glGenTextures(1e9, [])", "ERROR: glGenTextures: n 1000000000 is out of range 0 to 1048576"},
        {"glGenLists(Infinity)", "ERROR: glGenLists: range 2147483647 is out of range 0 to 1048576, call ignored"},
        {"glDeleteLists(1, 2e9)", "ERROR: glDeleteLists: range 2000000000 is out of range 0 to 1048576"},
        {"glDeleteTextures(4294967296, [])", "ERROR: glDeleteTextures: n 2147483647 is out of range"},
        {"glPixelMapfv(GL_PIXEL_MAP_R_TO_R, 1e8, [])", "ERROR: glPixelMapfv: mapsize 100000000 is out of range"},
        {"glSelectBuffer(1e9, [])", "ERROR: glSelectBuffer: size 1000000000 is out of range 0 to 1048576"},
        {"glFeedbackBuffer(-2, GL_2D, [])", "ERROR: glFeedbackBuffer: size -2 is out of range 0 to 1048576"},
        {"glMap1f(GL_MAP1_VERTEX_3, 0, 1, 1e9, 30, [])",
         "ERROR: glMap1f: the arguments span 29000000003 array elements, more than 1048576, call ignored"},
        {"glMap2d(GL_MAP2_VERTEX_4, 0, 1, 4, 2, 0, 1, 2e9, 2, [])",
         "ERROR: glMap2d: the arguments span 2000000008 array elements"},
        {"glBitmap(1e6, 1e6, 0, 0, 0, 0, [])", "ERROR: glBitmap: the arguments span 125000000000 array elements"},
        {"glBitmap(-1, 8, 0, 0, 0, 0, [])", "ERROR: glBitmap: size -1 x 8 is out of range, call ignored"},
        {"glPixelStorei(GL_UNPACK_SKIP_ROWS, 2000000000); glPolygonStipple([]);"
         "glPixelStorei(GL_UNPACK_SKIP_ROWS, 0)",
         "ERROR: glPolygonStipple: the arguments span 8000000128 array elements"},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        EXPECT_EQ(run(std::string(c.script) + "; 'went on'"), "went on") << c.script;
        std::string log = logCaptureStop();
        EXPECT_NE(log.find(c.line), std::string::npos) << c.script << "\n" << log;
        // The entry point was not called: GL raised no error of its own.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << c.script;
    }
}

// An enabled array that was given no data has a null pointer in GL, and drawing would read
// vertices from there. The enabled arrays therefore have to be checked before the call. 0x8074 is
// GL_VERTEX_ARRAY and 0x8076 is GL_COLOR_ARRAY.
TEST_F(OpenGlBindingTest, RefusesDrawingFromClientArraysWithoutData)
{
    logCaptureStart();
    // The vertex array is disabled before the colour array is enabled, so the last glDrawArrays
    // can be refused only because of the colour array.
    EXPECT_EQ(run("glEnableClientState(GL_VERTEX_ARRAY); glDrawArrays(GL_TRIANGLES, 0, 300);"
                  "glArrayElement(5); glDisableClientState(GL_VERTEX_ARRAY);"
                  "glEnableClientState(GL_COLOR_ARRAY); glDrawArrays(GL_POINTS, 0, 3); 'went on'"),
              "went on");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: glDrawArrays: client array 0x8074 is enabled without data, call ignored"),
              std::string::npos)
        << log;
    // glArrayElement fetches from the enabled arrays as well, so it needs the same check as
    // glDrawArrays.
    EXPECT_NE(log.find("ERROR: glArrayElement: client array 0x8074"), std::string::npos);
    EXPECT_NE(log.find("ERROR: glDrawArrays: client array 0x8076"), std::string::npos);
    // The refusal depends on which arrays are enabled at the time of the call, so an earlier
    // refusal has no lasting effect.
    run("glDisableClientState(GL_COLOR_ARRAY); glDrawArrays(GL_POINTS, 0, 3);");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "without enabled arrays the call goes through";
}

// The number of values is worked out before the elements are read, so it has to be worked out
// again afterwards and compared. The stipple needs 128 bytes at first; with a row length of 4096
// bits, or 512 bytes, GL would read 31 * 512 + 4 = 15876. In the second case GL would write 256
// floats where the map's earlier size was expected.
TEST_F(OpenGlBindingTest, RefusesCallsWhoseSizesChangeWhileTheArrayIsRead)
{
    // Getters run script code while the elements are read; here they grow what GL would access.
    struct Case {
        // An output array is read before the call as well, which is why the getter on element 0 of
        // a runs at all.
        const char *script, *line;
    } cases[] = {
        {"var p = []; for (var i = 0; i < 128; i++) p.push(0);"
         "Object.defineProperty(p, 0, {get: function () { glPixelStorei(GL_UNPACK_ROW_LENGTH, 4096); return 1; }});"
         "glPolygonStipple(p); glPixelStorei(GL_UNPACK_ROW_LENGTH, 0)",
         "ERROR: glPolygonStipple: reading argument 1 changed the number of values it needs, call ignored"},
        {"var v = []; for (var i = 0; i < 256; i++) v.push(1); var a = [];"
         "Object.defineProperty(a, 0, {get: function () { glPixelMapfv(GL_PIXEL_MAP_G_TO_G, 256, v); }});"
         "glGetPixelMapfv(GL_PIXEL_MAP_G_TO_G, a)",
         "ERROR: glGetPixelMapfv: reading argument 2 changed the number of values it needs, call ignored"},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        EXPECT_EQ(run(std::string(c.script) + "; 'went on'"), "went on") << c.script;
        std::string log = logCaptureStop();
        EXPECT_NE(log.find(c.line), std::string::npos) << c.script << "\n" << log;
    }
    // The glPixelMapfv inside the getter is a valid call of its own and goes through; only the
    // outer call is dropped.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// GL keeps the address given to glSelectBuffer and glFeedbackBuffer and writes there later, so the
// memory cannot be a copy that ends with the call. When GL refuses the second buffer (1282 is
// 0x502, GL_INVALID_OPERATION), the first one has to stay alive too, because GL goes on writing to
// it.
TEST_F(OpenGlBindingTest, SelectionAndFeedbackBuffersOutliveTheCall)
{
    // A second selection buffer is refused by GL while it selects; the first one receives the hit.
    EXPECT_EQ(run("glSelectBuffer(64, []); glRenderMode(GL_SELECT); glInitNames(); glPushName(7);"
                  "glSelectBuffer(8, []); var refused = glGetError();"
                  "glBegin(GL_TRIANGLES); glVertex2f(0, 0); glVertex2f(0.5, 0); glVertex2f(0, 0.5); glEnd();"
                  "[refused, glRenderMode(GL_RENDER)].join()"),
              "1282,1");
    // Forces a garbage collection, so memory held only by the script's discarded arrays would be
    // gone before it is read below.
    duk_gc(ctx, 0);
    GLvoid *selection = nullptr;
    // Asks GL for the address it holds, because the arrays passed in were temporaries that the
    // script can no longer name.
    glGetPointerv(GL_SELECTION_BUFFER_POINTER, &selection);
    ASSERT_NE(selection, nullptr);
    // A hit record is the number of names, the least and the greatest depth, and then the names,
    // so the single name 7 is at index 3.
    EXPECT_EQ(((GLuint *)selection)[0], 1u);  // one name on the stack
    EXPECT_EQ(((GLuint *)selection)[3], 7u);  // the name
    // For GL_2D a point is fed back as a token, x and y, the 3 values that glRenderMode reports.
    EXPECT_EQ(run("glFeedbackBuffer(16, GL_2D, []); glRenderMode(GL_FEEDBACK);"
                  "glBegin(GL_POINTS); glVertex2f(0, 0); glEnd(); glRenderMode(GL_RENDER)"),
              "3");
    GLvoid *feedback = nullptr;
    glGetPointerv(GL_FEEDBACK_BUFFER_POINTER, &feedback);
    ASSERT_NE(feedback, nullptr);
    EXPECT_EQ(((GLfloat *)feedback)[0], (GLfloat)GL_POINT_TOKEN);
    // With identity matrices the vertex 0, 0 falls in the middle of the viewport, at 64 / 2 = 32.
    EXPECT_FLOAT_EQ(((GLfloat *)feedback)[1], WINDOW_SIZE / 2.0f);
}

// The projection maps one unit to one pixel with the origin at the bottom left, so script
// coordinates and tested pixels agree. The quad mixes four vertex functions of different types,
// which have to land on the same grid. The yellow is set before glRasterPos2i because GL fixes the
// colour of a bitmap when the raster position is set.
TEST_F(OpenGlBindingTest, ScriptDrawsWhatReadsBack)
{
    EXPECT_EQ(run("glViewport(0, 0, 64, 64);"
                  "glMatrixMode(GL_PROJECTION); glLoadIdentity(); glOrtho(0, 64, 0, 64, -1, 1);"
                  "glMatrixMode(GL_MODELVIEW); glLoadIdentity();"
                  "glClearColor(0, 0, 0, 1); glClear(GL_COLOR_BUFFER_BIT);"
                  "glColor3ub(300, 128, 0);"
                  "glBegin(GL_QUADS); glVertex2i(16, 16); glVertex2f(48, 16); glVertex2d(48, 48);"
                  "glVertex2s(16, 48); glEnd();"
                  "glColor4fv([0, 0, 1, 1]); glRectfv([0, 0], [8, 8]);"
                  // One-byte rows padded to the unpack alignment of 4: the second row is byte 4.
                  "glColor3f(1, 1, 0); glRasterPos2i(20, 56); glBitmap(8, 2, 0, 0, 0, 0, [0xFF, 1, 1, 1, 0x0F]);"
                  "glFinish()"),
              "undefined");
    // The red of 300 wraps to 300 - 256 = 44, the same as in the conversion test.
    EXPECT_EQ(glTestPixel(32, 32), rgba(44, 128, 0));
    EXPECT_EQ(glTestPixel(4, 4), rgba(0, 0, 255));
    // Lies outside the shapes, so the clear colour has to show.
    EXPECT_EQ(glTestPixel(60, 4), rgba(0, 0, 0));
    // The first row, 0xFF, lights x 20 to 27 at y 56; its two ends are checked.
    EXPECT_EQ(glTestPixel(20, 56), rgba(255, 255, 0));
    EXPECT_EQ(glTestPixel(27, 56), rgba(255, 255, 0));
    EXPECT_EQ(glTestPixel(20, 57), rgba(0, 0, 0));
    // The second row is 0x0F with its high bits on the left: x 20 to 23 stay dark and 24 to 27 are
    // lit. If the padding byte 1 were taken as this row, only x 27 would be lit.
    EXPECT_EQ(glTestPixel(24, 57), rgba(255, 255, 0));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace

namespace {

// glVertexPointerFloats, one of the three functions beyond OpenGL's own entry points, has to be
// known to the list as well.
TEST_F(OpenGlBindingTest, TheBrowserListNamesScriptFunctionsInOrder)
{
    // The drawing calls the engine's layer and WebGL carry run; those nothing carries in the
    // browser (accumulation, attribute stacks, bitmaps, evaluators, selection, flat shading,
    // texture coordinate generation) are refused.
    const char *const RUNS[] = {"glBegin", "glVertex3f", "glColor4ub", "glNewList", "glCallList",
                                "glRectf", "glEnable", "glBlendFunc", "glVertexPointerFloats"};
    const char *const REFUSED[] = {"glAccum", "glPushAttrib", "glBitmap", "glRasterPos2i", "glEvalMesh1",
                                   "glRenderMode", "glShadeModel", "glTexGeni"};
    for (const char *name : RUNS) {
        EXPECT_TRUE(openGlRunsInBrowser(name)) << name;
    }
    for (const char *name : REFUSED) {
        EXPECT_FALSE(openGlRunsInBrowser(name)) << name;
    }
}

TEST_F(OpenGlBindingTest, FunctionsTheBrowserCannotRunAreRefusedThereWithOneLineEach)
{
    // Which functions are refused is settled at registration, so the heap from SetUp cannot be
    // reused. The switch takes no heap, so it would also affect later registrations; it is
    // therefore set to 1 only around this one and is back at 0 before the script runs.
    duk_destroy_heap(ctx);
    bindingsOpenGlBrowserFunctionsOnly(1);
    ctx = duk_create_heap_default();
    bindingsOpenGlRegister(ctx);
    bindingsOpenGlBrowserFunctionsOnly(0);
    logCaptureStart();
    // Both refused functions are called twice to show that the second call adds no line, and two
    // supported ones follow to show that the script goes on.
    std::string result = run("glAccum(GL_LOAD, 1); glPushAttrib(GL_ALL_ATTRIB_BITS); glAccum(GL_LOAD, 1);"
                             "glPushAttrib(GL_ALL_ATTRIB_BITS); glColor4f(0.5, 0.25, 1, 1); typeof glIsEnabled(GL_BLEND)");
    std::string log = logCaptureStop();
    EXPECT_EQ(result, "boolean");
    EXPECT_EQ(countOccurrences(log, "glAccum is not available in the browser: the call is ignored"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "glPushAttrib is not available in the browser: the call is ignored"), 1) << log;
    // The total of 2 rules out a refusal of glColor4f or glIsEnabled.
    EXPECT_EQ(countOccurrences(log, "is not available in the browser"), 2) << log;
    // Starts at -1 so that a query that writes nothing cannot pass for a depth of 0.
    GLint depth = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 0);  // refused: nothing was pushed
    EXPECT_EQ(glState(GL_CURRENT_COLOR, 4), (std::vector<float>{0.5f, 0.25f, 1, 1}));
}

}  // namespace
