/*
 * Runs short scripts through the engine's JavaScript bindings and checks what they return, what
 * they log and which pixels they leave in the window. Script text goes through run, whose string
 * result is compared, and globals made by one run are still there for the next run of the same
 * test. Engine state is then read natively, past the bindings, so that the check itself does not
 * change what it measures. Tests of refused calls run the script inside a log capture, and the
 * batch test draws a scene twice and compares whole windows with screenPixels and comparePixels.
 */
#include <duktape.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scriptEval.h"
#include "graphicsFixture.h"
#include "system/graphics/fbo.h"
#include "system/graphics/object/object3dDraw.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/bindings/opengl.h"

namespace {

// A picture of 32 by 32 pixels, the size the expected coordinates below are worked out from. The
// path is pasted into single-quoted script strings, so a quote or backslash in SOURCE_DIR would
// break the scripts.
const std::string IMAGE = std::string(SOURCE_DIR) + "/tests/fixtures/pngsuite/basn2c08.png";

// Gives each test a Duktape heap of its own, so script globals never leak from one test into
// another.
class GraphicsBindingsTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        ctx = duk_create_heap_default();
        // bindingsGraphicsRegister is called with the global object on top of the stack, and the
        // pop afterwards leaves the stack balanced. bindingsOpenGlRegister is called with nothing
        // pushed for it.
        duk_push_global_object(ctx);
        bindingsGraphicsRegister(ctx);
        duk_pop(ctx);
        bindingsOpenGlRegister(ctx);
    }

    void TearDown() override
    {
        // Teardown mirrors SetUp: the heap goes first, while the graphics the scripts worked with
        // are still up, as destroying a heap can still run finalizers.
        duk_destroy_heap(ctx);
        GraphicsTest::TearDown();
    }

    // Evaluates code and returns its result as a string, or "error: ..." when it threw.
    std::string run(const std::string &code) { return scriptEval(ctx, code); }

    // Owned by the fixture: valid from SetUp until TearDown destroys the heap.
    duk_context *ctx = nullptr;
};

TEST_F(GraphicsBindingsTest, ScriptObjectsCarryPointersAndFields)
{
    run("var t = imageLoadImage('" + IMAGE + "');");
    EXPECT_EQ(run("[t.name, t.w, t.h, t.x, t.y, t.z, t.id > 0, t.perspective3d, typeof t.ptr].join()"),
              IMAGE + ",32,32,0,0,0,true,0,pointer");
    // A file that cannot be loaded gives an object without keys, not undefined, since Object.keys
    // would throw on undefined.
    EXPECT_EQ(run("Object.keys(imageLoadImage('nothing-here.png')).length"), "0");
    run("var f = fboInit('scene'); fboSetDimensions(f.ptr, 32, 16); fboStoreDepth(f.ptr, 1);");
    // Script objects are snapshots: f still shows the 64 by 64 it had when fboInit returned,
    // though 32 by 16 has been set since. The two empty fields are color and depth, undefined
    // before the frame buffer is generated, which join prints as nothing.
    EXPECT_EQ(run("[f.width, f.height, f.id, f.color, f.depth].join()"), "64,64,0,,");
    EXPECT_EQ(run("fboGenerateFramebuffer(f.ptr)"), "1");
    // Asking for the same name again gives the same pointer with fresh fields: the width is now
    // 32, and the id and both attachments exist.
    EXPECT_EQ(run("var g = fboInit('scene'); [g.ptr === f.ptr, g.width, g.id > 0, g.color.name, g.depth.w].join()"),
              "true,32,true,scene.color.fbo,32");
    // The fractions apply to the 32 by 16 set above: 32 * 0.5 = 16 and 16 * 0.25 = 4.
    EXPECT_EQ(run("fboSetRenderDimensions(f.ptr, 0.5, 0.25); [fboGetWidth(f.ptr), fboGetHeight(f.ptr)].join()"),
              "16,4");
    // Only the position is set here; the 0 and 1 expected for lookAt.z and up.y are values the
    // camera already had.
    EXPECT_EQ(run("setCameraPosition(1, 2, 3); var c = getCamera(); [c.position.x, c.position.y, c.position.z, "
                  "c.lookAt.z, c.up.y, typeof c.ptr].join()"),
              "1,2,3,0,1,pointer");
    EXPECT_EQ(run("var s = setObjectSphereData('ball', 1, 8, 8); [s.filename, s.objectTypeString].join()"),
              "ball,SPHERE");
    EXPECT_EQ(run("getObjectFromMemory('ball').ptr === s.ptr"), "true");
    EXPECT_EQ(run("var m = loadObjectBasicShape('frame', 'MATRIX'); var u = loadObjectBasicShape('hand', 'CUSTOM');"
                  "[m.filename, m.objectTypeString, u.objectTypeString].join()"),
              "frame,MATRIX,CUSTOM");
    // The script sees the type string it passed in, but natively both 'MATRIX' and 'CUSTOM' become
    // OBJECT_TYPE_CUSTOM.
    EXPECT_EQ(getObjectFromMemory("frame")->type, OBJECT_TYPE_CUSTOM);
    EXPECT_EQ(getObjectFromMemory("hand")->type, OBJECT_TYPE_CUSTOM);
    run("drawObject(s.ptr);");
    EXPECT_STREQ(getObjectFromMemory("ball")->cameraName, "Camera01");
}

TEST_F(GraphicsBindingsTest, ScriptDrawsAnImageInTwoDimensions)
{
    run("var t = imageLoadImage('" + IMAGE + "'); setTexturePosition(t.ptr, 16, 16, 0);"
        "setTextureScale(t.ptr, 0.5, 0.5); perspective2dBegin(64, 64); drawTexture(t.ptr); perspective2dEnd();");
    // A count of zero means that every perspective2dBegin has been matched by its end.
    EXPECT_EQ(perspective2dGetCount(), 0);
    // At half scale the 32 pixel image covers 16 to 32 on both axes, so 17 and 30 lie inside,
    // while 15 and 32 are the first pixels outside.
    expectPixels("drawn", {{17, 17, LIT}, {30, 30, LIT}, {15, 15, BLACK}, {32, 32, BLACK}});
}

// Draws in a row keep their state between them, yet every other script function sees the state
// as a single draw leaves it: no blending, no texturing, the 3D view.
TEST_F(GraphicsBindingsTest, DrawsInARowLeaveTheStateAsOneDrawDoes)
{
    // The same picture under a second name is a second texture.
    const std::string second = std::string(SOURCE_DIR) + "/tests/fixtures/./pngsuite/basn2c08.png";
    // Texture a covers 16 to 32 and b, at a quarter of 32 pixels, covers 40 to 48. b has its own
    // blend function, so drawing a, b, a changes both texture and blending between draws.
    run("var a = imageLoadImage('" + second + "'), b = imageLoadImage('" + IMAGE +
        "'); setTexturePosition(a.ptr, 16, 16, 0); setTextureScale(a.ptr, 0.5, 0.5);"
        "setTextureCanvasDimensions(a.ptr, 64, 64); setTextureCanvasDimensions(b.ptr, 64, 64);"
        "setTexturePosition(b.ptr, 40, 40, 0); setTextureScale(b.ptr, 0.25, 0.25);"
        "setTextureBlendFunc(b.ptr, GL_ONE, GL_ZERO);");
    // The glIsEnabled calls are themselves script functions that come after the draws, so they
    // must report the settled state, not the one kept between draws.
    EXPECT_EQ(run("drawTexture(a.ptr); drawTexture(b.ptr); drawTexture(a.ptr);"
                  "[glIsEnabled(GL_BLEND), glIsEnabled(GL_TEXTURE_2D)].join()"),
              "false,false");
    EXPECT_EQ(perspective2dGetCount(), 0);
    // A plain rectangle right after a draw is not textured.
    run("drawTexture(a.ptr); glMatrixMode(GL_PROJECTION); glPushMatrix(); glLoadIdentity(); glOrtho(0, 64, 0, 64, -1, 1);"
        "glMatrixMode(GL_MODELVIEW); glPushMatrix(); glLoadIdentity(); glColor3f(0, 1, 0); glRectf(20, 2, 30, 12);"
        "glPopMatrix(); glMatrixMode(GL_PROJECTION); glPopMatrix(); glMatrixMode(GL_MODELVIEW); glColor3f(1, 1, 1);");
    // One point inside each of a, b and the green rectangle, and (36, 20) in the gap between a and
    // b, which must stay black.
    expectPixels("drawn", {{17, 17, LIT}, {44, 44, LIT}, {25, 7, rgba(0, 255, 0)}, {36, 20, BLACK}});
}

// Engine functions between two draws keep the canvas and the draws' state in place; the script's
// raw GL calls, and engine functions that need the 3D view, get the state as a single draw leaves it.
TEST_F(GraphicsBindingsTest, OnlyRawGlAndTheViewSettleWhatDrawsLeft)
{
    const std::string second = std::string(SOURCE_DIR) + "/tests/fixtures/./pngsuite/basn2c08.png";
    run("var a = imageLoadImage('" + IMAGE + "'); setTextureCanvasDimensions(a.ptr, 64, 64);"
        "var b = imageLoadImage('" + second + "'); setTexturePerspective3d(b.ptr, 1);");
    // Each row runs one snippet after a canvas draw and states what must be left. Depth 2 means
    // the canvas projection is still pushed, 1 that it has been popped. The two columns are
    // separate: glFlush ends both canvas and blending, perspective2dBegin and its end drop only
    // the canvas, and glColor4f, though a GL call, ends neither.
    const struct {
        const char *between;
        GLint projectionDepth;
        GLboolean blend;
    } cases[] = {
        {"glColor4f(1, 0.5, 1, 1);", 2, GL_TRUE},
        {"setTexturePosition(a.ptr, 8, 8, 0); getCamera(); setTextSize(1, 1);", 2, GL_TRUE},
        {"drawText2d(); fboGetWidth(fboInit('f'));", 2, GL_TRUE},
        {"glFlush();", 1, GL_FALSE},
        {"perspective2dBegin(64, 64); perspective2dEnd();", 1, GL_TRUE},
        {"drawTexture(b.ptr);", 1, GL_TRUE},
        {"drawObject(setObjectSphereData('ball', 1, 4, 4).ptr);", 1, GL_FALSE},
    };
    for (const auto &c : cases) {
        run(std::string("drawTexture(a.ptr);") + c.between);
        GLint depth = 0;
        // Read natively, not from the script: a script's glGetIntegerv would be a raw GL call and
        // could settle the very state being measured.
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
        EXPECT_EQ(depth, c.projectionDepth) << c.between;
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend) << c.between;
        // Clears what the row left pending, so the next one starts from the same state whatever
        // this one expected.
        glStateSettle();
    }
    // The first row set green to 0.5, and that colour would otherwise tint later drawing.
    glColor4f(1, 1, 1, 1);
}

// Reads back the whole window.
std::vector<uint32_t> screenPixels()
{
    // Rows run from y = 0, x fastest. Both screens of a comparison are read in this order, so
    // equal indexes mean the same pixel.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < TEST_SIZE; y++) {
        for (int x = 0; x < TEST_SIZE; x++) {
            pixels.push_back(glTestPixel(x, y));
        }
    }
    return pixels;
}

// Counts the pixels of two screens that differ by more than tolerance, and the lit pixels of the first.
void comparePixels(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b, int *differing, int *lit)
{
    *differing = *lit = 0;
    // b must have at least as many pixels as a. A difference of up to 3 is accepted as rounding,
    // and a pixel counts as lit only when it is more than 8 away from black.
    for (size_t i = 0; i < a.size(); i++) {
        *differing += !pixelNear(a[i], b[i], 3);
        *lit += !pixelNear(a[i], BLACK, 8);
    }
}

// Each case is drawn twice from the same script arrays, first with a loop of drawTexture and then
// with one drawTextureBatch, and the two windows must match.
TEST_F(GraphicsBindingsTest, BatchDrawsWhatSingleDrawsDraw)
{
    // Three quads of one texture, placed one draw at a time and then in one batch, on the canvas and
    // in 3D, from typed and plain arrays.
    struct Case {
        const char *label;
        const char *setUp;    // placement shared by every quad
        const char *arrays;   // the constructor the batch's arrays are made with
        // Which optional arrays the case uses. One switched off is skipped in the loop and passed
        // as null to the batch.
        bool sizes, angles, colours;
    } cases[] = {
        {"positions only", "", "Float32Array", false, false, false},
        {"sizes, angles and colours", "", "Float32Array", true, true, true},
        {"plain arrays", "", "Array", true, true, true},
        {"doubles", "", "Float64Array", true, false, true},
        {"scaled, pivoted and centred", "setTextureScale(t.ptr, 1.5, 0.5); setTexturePivot(t.ptr, 3, -2, 0);"
         "setTextureCenterAlignment(t.ptr, 2);", "Float32Array", true, true, false},
        {"in 3D", "setTexturePerspective3d(t.ptr, 1); setTextureScale(t.ptr, 0.5, 0.5);", "Float32Array", true,
         true, true},
    };
    for (const Case &c : cases) {
        // Defaults come first and the case's own placement after them, so nothing carries over
        // from the previous case. The strstr must search c.setUp, as the assembled text always
        // names setTexturePerspective3d; when it matches, p is replaced by points with negative z,
        // because canvas positions make no sense in 3D. Per quad there are 3 numbers in p, 2 in s,
        // 1 in a and 4 in k: quad 1 is at (30, 20, -1), sized 10 by 20, turned by 30 and red.
        std::string setUp = "var t = imageLoadImage('" + IMAGE + "'); setTextureDefaults(t.ptr);"
                            "setTexturePerspective3d(t.ptr, 0);" + std::string(c.setUp) +
                            "var p = [8, 10, 0, 30, 20, -1, 40, 44, 0];" +
                            (strstr(c.setUp, "Perspective3d") ? "p = [-1, 0, -4, 0.5, 0.5, -5, 1, -1, -4];" : "") +
                            "var s = [16, 8, 10, 20, 24, 12], a = [0, 30, -75], k = [1, 1, 1, 1, 1, 0, 0, 1, 0.2, 0.4, 1, 1];";
        run(setUp);
        clear(0, 0, 0);
        // The script's last statement returns nothing, so "undefined" also proves that no call
        // threw.
        EXPECT_EQ(run(std::string("for (var i = 0; i < 3; i++) {") +
                      "  setTexturePosition(t.ptr, p[3 * i], p[3 * i + 1], p[3 * i + 2]);" +
                      (c.sizes ? "  setCustomDimensionToTexture(t.ptr, s[2 * i], s[2 * i + 1]);" : "") +
                      (c.angles ? "  setTextureRotation(t.ptr, 0, 0, a[i], 0, 0, 1);" : "") +
                      (c.colours ? "  glColor4f(k[4 * i], k[4 * i + 1], k[4 * i + 2], k[4 * i + 3]);" : "") +
                      "  drawTexture(t.ptr);"
                      "}"
                      "glColor4f(1, 1, 1, 1); setTextureDefaults(t.ptr);"),
                  "undefined")
            << c.label;
        std::vector<uint32_t> single = screenPixels();
        // The loop moved the texture and ended by resetting it, so the shared placement must be
        // applied again before the batch.
        run(setUp);
        clear(0, 0, 0);
        // For plain arrays the prefix is empty and the script passes (p) itself; otherwise it
        // builds a copy such as new Float32Array(p).
        std::string make = std::string(c.arrays) == "Array" ? "" : "new " + std::string(c.arrays);
        EXPECT_EQ(run("glColor4f(1, 1, 1, 1); drawTextureBatch(t.ptr, 3, " + make + "(p), " +
                      (c.sizes ? make + "(s)" : "null") + ", " + (c.angles ? make + "(a)" : "null") + ", " +
                      (c.colours ? make + "(k)" : "null") + ");" +
                      "[glIsEnabled(GL_VERTEX_ARRAY), glIsEnabled(GL_COLOR_ARRAY)].join()"),
                  "false,false")
            << c.label;
        std::vector<uint32_t> batch = screenPixels();
        int differing = 0, lit = 0;
        comparePixels(single, batch, &differing, &lit);
        EXPECT_EQ(differing, 0) << c.label;
        // Two blank windows would also match, so the scene must have lit a fair number of pixels.
        EXPECT_GT(lit, 40) << c.label;
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        // Green tells the colours apart: the last quad's is 0.4, so a colour left over from the
        // batch would not read 1.
        EXPECT_EQ(colour[1], 1.0f) << c.label << ": the caller's colour comes back";
    }
}

TEST_F(GraphicsBindingsTest, BatchAndClientArrayFunctionsRefuseBadArraysWithOneLine)
{
    // Six numbers: positions for two quads, or two vertices of three floats. Asking for three of
    // either is therefore one too many.
    run("var t = imageLoadImage('" + IMAGE + "'); var p = new Float32Array([1, 2, 0, 30, 30, 0]);");
    struct Case {
        const char *code;
        // Looked for as a part of the log, so a row may stop early. The count asked for is the
        // highest index plus one, which is why glArrayElement(-1) reports 0 asked.
        const char *line;
    } cases[] = {
        {"drawTextureBatch(null, 2, p)", "drawTextureBatch: argument 1 'null' is not a live texture pointer"},
        {"drawTextureBatch(t.ptr, -1, p)", "drawTextureBatch: argument 2 '-1' is not a number from 0 to 262144"},
        {"drawTextureBatch(t.ptr, 262145, p)", "drawTextureBatch: argument 2 '262145' is not a number from 0 to"},
        {"drawTextureBatch(t.ptr, 3, p)", "drawTextureBatch: argument 3 '[object Float32Array]' is not a "
                                          "Float32Array, Float64Array or array of 9 numbers"},
        {"drawTextureBatch(t.ptr, 2, 'p')", "drawTextureBatch: argument 3 'p' is not a Float32Array"},
        {"drawTextureBatch(t.ptr, 2, new Int32Array(6))", "drawTextureBatch: argument 3 '[object Int32Array]' is not a"},
        {"drawTextureBatch(t.ptr, 2, p, [1, 2, 3])", "drawTextureBatch: argument 4 '1,2,3' is not a Float32Array"},
        {"drawTextureBatch(t.ptr, 2, p, null, null, {})", "drawTextureBatch: argument 6 '[object Object]'"},
        {"glVertexPointerFloats(5, p)", "glVertexPointerFloats: argument 1 '5' is not a number from 2 to 4"},
        {"glColorPointerFloats(4, 7)", "glColorPointerFloats: argument 2 '7' is not a Float32Array"},
        {"glVertexPointerFloats(3, p); glEnableClientState(GL_VERTEX_ARRAY); glDrawArrays(GL_POINTS, 0, 3);"
         "glDisableClientState(GL_VERTEX_ARRAY)",
         "glDrawArrays: client array 0x8074 holds 2 elements, 3 asked, call ignored"},
        {"glVertexPointerFloats(3, p); glEnableClientState(GL_VERTEX_ARRAY); glArrayElement(-1);"
         "glDisableClientState(GL_VERTEX_ARRAY)",
         "glArrayElement: client array 0x8074 holds 2 elements, 0 asked, call ignored"},
    };
    for (const Case &c : cases) {
        clear(0, 0, 0);
        logCaptureStart();
        std::string result = run(c.code);
        std::string log = logCaptureStop();
        // A refused call logs and returns; it must not throw into the script.
        EXPECT_EQ(result.find("error"), std::string::npos) << c.code << ": " << result;
        EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << c.code << "\n" << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << c.code << "\n" << log;
        // These points lie just inside the corners (1, 2) and (30, 30) of the quads in p, so a
        // batch drawn despite the refusal would show here.
        expectPixels(c.code, {{2, 3, BLACK}, {31, 31, BLACK}});
    }
}

// The arrays are made inside a function that has returned before glDrawArrays runs, so the draw
// cannot rely on the script keeping them alive. Positions come from a typed array and colours from
// a plain one, eight vertices each.
TEST_F(GraphicsBindingsTest, ClientArraysFromTypedArraysDrawInOneCallEach)
{
    // A green quad and a red one from vertex and colour arrays; the copy outlives the script's array.
    EXPECT_EQ(run("glMatrixMode(GL_PROJECTION); glPushMatrix(); glLoadIdentity(); glOrtho(0, 64, 0, 64, -1, 1);"
                  "glMatrixMode(GL_MODELVIEW); glPushMatrix(); glLoadIdentity();"
                  "(function () { glVertexPointerFloats(2, new Float32Array([4, 4, 20, 4, 20, 20, 4, 20,"
                  "  40, 40, 60, 40, 60, 60, 40, 60]));"
                  "  glColorPointerFloats(3, [0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0]); })();"
                  "glEnableClientState(GL_VERTEX_ARRAY); glEnableClientState(GL_COLOR_ARRAY);"
                  "glDrawArrays(GL_QUADS, 0, 8);"
                  "glDisableClientState(GL_COLOR_ARRAY); glDisableClientState(GL_VERTEX_ARRAY);"
                  "glPopMatrix(); glMatrixMode(GL_PROJECTION); glPopMatrix(); glMatrixMode(GL_MODELVIEW); glColor3f(1, 1, 1);"),
              "undefined");
    expectPixels("arrays", {{10, 10, GREEN}, {50, 50, RED}, {30, 30, BLACK}});
}

TEST_F(GraphicsBindingsTest, UnknownShapeTypeMakesAnUndrawnShape)
{
    logCaptureStart();
    // Creation logs its error but still returns an object with a usable pointer and the type
    // string as given. drawObject accepts that pointer and logs a second error instead of drawing.
    EXPECT_EQ(run("var o = loadObjectBasicShape('odd', 'cube'); drawObject(o.ptr); o.objectTypeString"), "cube");
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: Unknown type object type! name:'odd', type:'cube'"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: Object 'odd' not drawn"), 1) << log;
    expectPixels("nothing drawn", {{32, 32, BLACK}});
}

TEST_F(GraphicsBindingsTest, BadArgumentsAreRefusedWithOneLine)
{
    // Prepares dead pointers as well as live ones: old is the colour texture of the first
    // fboGenerateFramebuffer, which the second call replaces, and gone is a frame buffer already
    // released by fboDeinit.
    run("var t = imageLoadImage('" + IMAGE + "'); var f = fboInit('scene'); fboSetDimensions(f.ptr, 16, 16);"
        "fboGenerateFramebuffer(f.ptr); var old = fboInit('scene').color; fboGenerateFramebuffer(f.ptr);"
        "var gone = fboInit('gone'); fboDeinit(gone.ptr); var s = setObjectCubeData('cube');");
    // The rows cover missing values, script objects passed in place of their ptr, live pointers of
    // another kind, dead pointers and numbers out of range. Where a pointer is printed the
    // expected text ends at '0x, since addresses differ from run to run.
    struct Case {
        const char *code;
        const char *line;  // the one error line expected
    } cases[] = {
        {"drawTexture(null)", "drawTexture: argument 1 'null' is not a live texture pointer"},
        {"drawTexture(t)", "drawTexture: argument 1 '[object Object]' is not a live texture pointer"},
        {"drawTexture(f.ptr)", "drawTexture: argument 1 '0x"},
        {"drawTexture(old.ptr)", "drawTexture: argument 1 '0x"},
        {"setTexturePosition(undefined, 1, 2, 3)", "setTexturePosition: argument 1 'undefined'"},
        {"setTextureUnitTexture(t.ptr, 4, t.ptr)", "setTextureUnitTexture: argument 2 '4' is not a number from 0 to 3"},
        {"setTextureUnitTexture(t.ptr, -1, t.ptr)", "setTextureUnitTexture: argument 2 '-1' is not a number from 0 to 3"},
        {"setTextureUnitTexture(t.ptr, 'one', t.ptr)", "setTextureUnitTexture: argument 2 'one'"},
        {"setTextureUnitTexture(t.ptr, 1, null)", "setTextureUnitTexture: argument 3 'null'"},
        {"fboSetRenderDimensions(f.ptr, 0, 1)", "fboSetRenderDimensions: fractions 0, 1 are outside (0, 1]"},
        {"fboSetRenderDimensions(f.ptr, 1, 1.5)", "fboSetRenderDimensions: fractions 1, 1.5 are outside (0, 1]"},
        {"fboSetRenderDimensions(f.ptr, 'half', 1)", "fboSetRenderDimensions: argument 2 'half' is not a finite number"},
        {"fboSetDimensions(f.ptr, 0, 16)", "fboSetDimensions: size 0x16 is outside 1.."},
        {"fboBind(t.ptr)", "fboBind: argument 1 '0x"},
        {"fboUpdateViewport(f)", "fboUpdateViewport: argument 1 '[object Object]' is not a live frame buffer"},
        {"fboBindTextures(gone.ptr)", "fboBindTextures: argument 1 '0x"},
        {"fboGenerateFramebuffer(gone.ptr)", "fboGenerateFramebuffer: argument 1 '0x"},
        {"fboDeinit(null)", "fboDeinit: argument 1 'null'"},
        {"fboGetWidth()", "fboGetWidth: argument 1 'undefined'"},
        {"drawObject()", "drawObject: argument 1 'undefined' is not a live 3D object pointer"},
        {"drawObject(123)", "drawObject: argument 1 '123' is not a live 3D object pointer"},
        {"drawObject(t.ptr)", "drawObject: argument 1 '0x"},
        {"setObjectPosition(null, 1, 2, 3)", "setObjectPosition: argument 1 'null'"},
        {"setObjectRotation(s, 1, 2, 3, 1, 1, 1)", "setObjectRotation: argument 1 '[object Object]'"},
        {"setCameraPositionObject(t.ptr)", "setCameraPositionObject: argument 1 '0x"},
        {"setCameraTargetObject(s)", "setCameraTargetObject: argument 1 '[object Object]'"},
        {"getObjectFromMemory('nothing')", "Could not find object by name 'nothing'"},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        std::string result = run(c.code);
        std::string log = logCaptureStop();
        EXPECT_EQ(result.find("error"), std::string::npos) << c.code << ": " << result;
        EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << c.code << "\n" << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << c.code << "\n" << log;
    }
    // What refused calls hand back: undefined where an object was asked for, 0 where a size was.
    EXPECT_EQ(run("getObjectFromMemory('nothing')"), "undefined");
    EXPECT_EQ(run("fboGetWidth(null)"), "0");
    // The texture pointer refused by setCameraPositionObject must not have been stored as the
    // object the camera follows.
    EXPECT_EQ(getCamera()->positionObject, 0u);
    // A refused fraction leaves the frame buffer as it was.
    EXPECT_EQ(getFboFromMemory("scene")->widthPercent, 1.0);
    logCaptureStart();
    // A number is not converted to a file name, and the result is undefined, unlike the empty
    // object a missing file gives.
    EXPECT_EQ(run("imageLoadImage(42)"), "undefined");
    EXPECT_EQ(countOccurrences(logCaptureStop(), "ERROR: imageLoadImage: argument 1 '42' is not a string"), 1);
}

}  // namespace
