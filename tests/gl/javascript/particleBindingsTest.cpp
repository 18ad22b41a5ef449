/*
 * Drives the particle and spline functions that scripts call, in the interpreter of a small demo
 * started for the test. SetUp writes a spline file, starts the demo and fixes screen size, clock
 * and GL state; a test then builds its objects by script and draws them, moving the clock by one
 * simulation step where callbacks are counted. Results are checked through pixels read back, the
 * engine objects behind script pointers and captured log lines. Script globals such as c and s
 * stay defined between the run calls of a test, and later calls rely on them.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scriptEval.h"
#include "glContext.h"
#include "logCapture.h"
#include "system/debug/debug.h"
#include "scriptedDemo.h"
#include "system/graphics/graphics.h"
#include "system/graphics/particle/particle.h"
#include "system/javascript/javascript.h"
#include "system/math/splines/spline.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

namespace
{

// Pasted into scripts between single quotes, so the path must not contain a quote or a backslash.
const std::string IMAGE = std::string(SOURCE_DIR) + "/tests/fixtures/pngsuite/basn2c08.png";
// Has to match the clear colour set in SetUp, because lit takes any other colour as drawn.
constexpr uint32_t BLACK = rgba(0, 0, 0);

// Evaluates code in the demo's interpreter and returns its value as text ("error: ..." when it threw).
std::string run(const std::string &code)
{
    return scriptEval(jsGetContext(), code);
}

// Returns the engine object behind the ptr a script expression gives.
template <typename T> T *objectOf(const std::string &expression, unsigned kind)
{
    // The pointer value a script holds is passed on as a handle together with the expected kind
    // and is not used as an address here. duk_get_pointer gives null for a value that is not a
    // pointer.
    duk_context *ctx = jsGetContext();
    EXPECT_EQ(duk_peval_string(ctx, expression.c_str()), 0);
    T *object = handleGet<T>((Handle)duk_get_pointer(ctx, -1), kind);
    // The evaluation leaves one value on the stack, the result or the error, so one pop balances
    // both.
    duk_pop(ctx);
    return object;
}

// A spline file of one record: 11 points along y = 32 from x = 4, 5 pixels apart.
std::string lineFile()
{
    // The first 8 bytes make room for the header, whose first number is the point count. 11 pairs
    // of floats follow, 8 + 11 * 8 = 96 bytes in all.
    std::string bytes(8, '\0');
    int32_t header[2] = {11, 0};
    memcpy(&bytes[0], header, sizeof(header));
    for (int k = 0; k < 11; k++) {
        // The first pair is the starting point and the later ones are offsets with the sign
        // reversed: -5 moves x on by 5, so the points run 4, 9, ... 54.
        float pair[2] = {k == 0 ? 4.0f : -5.0f, k == 0 ? 32.0f : 0.0f};
        bytes.append((const char *)pair, sizeof(pair));
    }
    return bytes;
}

class ParticleBindingsTest : public testing::Test
{
  protected:
    // As a member it is built before SetUp and destroyed after TearDown, separately for each test.
    ScriptedDemo demo;

    void SetUp() override
    {
        // Written before the demo starts; the scripts then name the file without its data/ folder.
        demo.write("data/line.dat", lineFile());
        demo.writeDemo("", "");
        demo.start();
        // The whole 64x64 window is the screen, whatever aspect ratio the settings chose.
        setScreenDimensions(64, 64);
        // Gives the clock a known start, from which tests move on by fixed steps.
        timerSetTime(1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
    }

    void TearDown() override
    {
        // Puts the state back to GL's defaults, whatever the test drew and even when it failed.
        glDisable(GL_POINT_SMOOTH);
        glPointSize(1);
        glLineWidth(1);
        glColor4f(1, 1, 1, 1);
        windowUpdateViewport();
        // An error that GL recorded during the test and nobody read is still pending here, so it
        // fails the test that caused it.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    // Clears the whole window, then evaluates code between perspective2dBegin and perspective2dEnd.
    static void draw2d(const std::string &code)
    {
        glViewport(0, 0, 64, 64);  // the view's reset narrows it to the settings' aspect ratio
        glClear(GL_COLOR_BUFFER_BIT);
        perspective2dBegin(64, 64);
        // A failed EXPECT does not leave the function, so perspective2dEnd still runs when the
        // script fails and the two calls stay paired.
        EXPECT_EQ(run(code), "undefined") << code;
        perspective2dEnd();
    }

    // True when the pixel at x, y differs from black.
    static bool lit(int x, int y) { return glTestPixel(x, y) != BLACK; }
};

TEST_F(ParticleBindingsTest, SplinesDrawFromTheirBeginToTheirEndFraction)
{
    EXPECT_EQ(run("var s = loadSplineContainerFromFile('line.dat'); [typeof s.ptr, s.name].join()"),
              "pointer,line.dat");
    SplineContainer *container = objectOf<SplineContainer>("s.ptr", KIND_SPLINE_CONTAINER);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->total, 110);
    // The samples the line strip goes through: 100 of them, x of sample j at samples[j].
    std::vector<SplinePoint> samples(100);
    // The expected x positions come from the engine's own evaluation, so the test checks which
    // part of the curve is drawn and not the shape of the curve.
    evaluateSpline(samples.data(), 10, 10, container->splineGroups[0].splines[0].points);
    struct Case {
        float begin, end;
        // The two halves overlap: an end of 0.5 draws up to sample 55, while a begin of 0.5 starts
        // at sample 50.
        int first, last;  // samples drawn: from first to last
    } cases[] = {{0, 1, 0, 99}, {0, 0.5f, 0, 55}, {0.5f, 1, 50, 99}, {0.25f, 0.75f, 25, 81}};
    for (const Case &c : cases) {
        char code[96];
        snprintf(code, sizeof(code), "drawSplineContainer(s.ptr, %g, %g)", c.begin, c.end);
        draw2d(code);
        // The positions are cut to whole pixels, so the checks keep a distance from the ends of
        // the line: one pixel inside and three outside.
        int from = (int)samples[c.first].x, to = (int)samples[c.last].x;
        SCOPED_TRACE(std::string(code) + " from " + std::to_string(from) + " to " + std::to_string(to));
        EXPECT_TRUE(lit(from + 1, 32));
        EXPECT_TRUE(lit((from + to) / 2, 32));
        EXPECT_TRUE(lit(to - 1, 32));
        EXPECT_TRUE(lit(to - 1, 33));  // three pixels wide
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, 1.0f) << "the caller's line width is given back";
        EXPECT_FALSE(lit(to - 1, 35));
        EXPECT_FALSE(lit(to + 3, 32));
        // A line that starts at x 4 begins with the spline itself, so there is no undrawn part
        // before it to check.
        if (from > 4) {
            EXPECT_FALSE(lit(from - 3, 32));
        }
    }
}

TEST_F(ParticleBindingsTest, UnusableSplineFileGivesAnEmptyObjectAndOneLine)
{
    // The explicit length of 8 keeps the zero bytes, where a plain C string would end at the first
    // of them. The first four bytes are -1 as a 32-bit integer, which cannot be a point count.
    demo.write("data/broken.dat", std::string("\xff\xff\xff\xff\x03\x00\x00\x00", 8));
    logCaptureStart();
    // A refused file gives an object without ptr and name and throws nothing, so the script can go
    // on.
    EXPECT_EQ(run("Object.keys(loadSplineContainerFromFile('broken.dat')).length"), "0");
    EXPECT_EQ(run("Object.keys(loadSplineContainerFromFile('nowhere.dat')).length"), "0");
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 2) << log;
    EXPECT_EQ(countOccurrences(log, "broken.dat' refused: record 1 has a point count of -1"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "nowhere.dat' refused: missing or empty"), 1) << log;
}

// A container of one white point in screen pixels at 32, 32 that stays put for five seconds.
const char *POINT_CONTAINER = "var c = initParticleContainer();"
                              "setParticleContainerPerspective3d(c.ptr, 0);"
                              "setParticleContainerPosition(c.ptr, 32, 32, 0);"
                              "setParticleContainerPositionRange(c.ptr, 0, 0, 0, 0, 0, 0);"
                              "setParticleContainerParticleScaleRange(c.ptr, 8, 8, 8, 8, 8, 8);"
                              "setParticleContainerParticleFadeTimeRange(c.ptr, 0, 0);"
                              "setParticleContainerParticleDurationRange(c.ptr, 5, 5);";

TEST_F(ParticleBindingsTest, CallbacksSteerContainersAndParticles)
{
    // Callbacks are bound by the name of a global function. onUpdate moves the particle only if
    // container.ptr equals c.ptr, so the pixel at 40, 32 also shows that the callback receives the
    // same pointer value the script holds.
    run(std::string(POINT_CONTAINER) +
        "var started = 0, passes = 0, kept;"
        "function onStart(container, particle) { started++; setParticleColor(particle.ptr, 1, 0, 0, 1); }"
        "function onUpdate(container, particle) { kept = particle.ptr;"
        "  if (container.ptr === c.ptr) setParticlePosition(particle.ptr, 40, 32, 0); }"
        "function onPass(container) { passes++; }"
        "bindParticleContainerInitParticleFunction(c.ptr, 'onStart');"
        "bindParticleContainerUpdateParticleFunction(c.ptr, 'onUpdate');"
        "bindParticleContainerUpdateParticleContainerFunction(c.ptr, 'onPass');"
        "initParticleContainerParticles(c.ptr, 0, 1);");
    // The clock moves by exactly one step, which is why one call of onPass is expected.
    timerSetTime(timerGetTime() + 1.0f / PARTICLE_STEPS_PER_SECOND);  // one simulation step later
    draw2d("drawParticleContainer(c.ptr)");
    EXPECT_EQ(run("[started, passes, typeof kept].join()"), "1,1,pointer");
    // Red comes from onStart and x 40 from onUpdate, so this one pixel shows that both took
    // effect.
    EXPECT_TRUE(glTestPixel(40, 32) == rgba(255, 0, 0)) << std::hex << glTestPixel(40, 32);
    EXPECT_FALSE(lit(32, 32));
    // A particle kept from a callback is refused once the list has grown.
    run("initParticleContainerParticles(c.ptr, 1, 1)");
    logCaptureStart();
    run("setParticleColor(kept, 0, 1, 0, 1)");
    std::string log = logCaptureStop();
    // The digits of a pointer differ from run to run, so the search stops after 0x.
    EXPECT_EQ(countOccurrences(log, "ERROR: setParticleColor: argument 1 '0x"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "is not a live particle pointer"), 1) << log;
}

// A callback that draws a texture of its own leaves the pass its blend function and matrices.
TEST_F(ParticleBindingsTest, CallbacksThatDrawTexturesLeaveThePassItsState)
{
    // The callback draws in the middle of the container's own drawing; with two particles, one
    // still has to be drawn after the first callback.
    run(std::string(POINT_CONTAINER) + "var t = imageLoadImage('" + IMAGE + "');"
        "setTextureSizeToScreenSize(t.ptr);"
        "function onUpdate(container, particle) { drawTexture(t.ptr); }"
        "bindParticleContainerUpdateParticleFunction(c.ptr, 'onUpdate');"
        "initParticleContainerParticles(c.ptr, 0, 2);");
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    // The script sets GL_ONE itself, so a fixed blend function put in its place after drawing
    // would be noticed.
    EXPECT_EQ(run("glBlendFunc(GL_ONE, GL_ONE); drawParticleContainer(c.ptr);"
                  "var a = []; glGetIntegerv(GL_BLEND_SRC, a); a[0] === GL_ONE"),
              "true");
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // Compared bit for bit: the matrix has to be restored as it was, since undoing transformations
    // by arithmetic could leave rounding errors.
    EXPECT_EQ(memcmp(before, after, sizeof(before)), 0);
    // A begin in the callback that lacks its end would leave this count above 0.
    EXPECT_EQ(perspective2dGetCount(), 0);
}

TEST_F(ParticleBindingsTest, FailingCallbacksAreReportedAndDrawingGoesOn)
{
    // Sets up two kinds of failure: a name with no function behind it, called for both particles,
    // and a function that throws, called for the container.
    run(std::string(POINT_CONTAINER) + "function broken(container, particle) { throw new Error('boom'); }"
                                       "bindParticleContainerUpdateParticleFunction(c.ptr, 'nothingHere');"
                                       "bindParticleContainerUpdateParticleContainerFunction(c.ptr, 'broken');"
                                       "initParticleContainerParticles(c.ptr, 0, 2);");
    windowSetTitle("Quiet Harbor");
    timerSetTime(timerGetTime() + 1.0f / PARTICLE_STEPS_PER_SECOND);  // one simulation step later
    logCaptureStart();
    draw2d("drawParticleContainer(c.ptr)");
    // Writes out the count of repeats that is still pending, so it has to come before the capture
    // ends.
    debugFlushRepeats();
    std::string log = logCaptureStop();
    // The two particles' failures are one message: logged once, then counted.
    EXPECT_EQ(countOccurrences(log, "ERROR: Call failure! particleContainer:'0x"), 2) << log;
    // A missing function fails where the script called the drawing; a throwing one at its own line.
    EXPECT_EQ(countOccurrences(log, "jsFunction:'nothingHere', error:'TypeError: undefined not callable' at eval:1"), 2)
        << log;
    // A repeat line has other text between "ERROR: " and "Call failure!", so the first search
    // finds only the two first reports. The text about nothingHere is found twice, in its first
    // report and in this repeat line.
    EXPECT_EQ(countOccurrences(log, "ERROR: repeated 1 times: Call failure! particleContainer:'0x"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "jsFunction:'broken', error:'Error: boom' at eval:1\n    at broken (eval:1)\n"), 1)
        << log;
    // The message names the container but no particle. A particle's pointer would make the two
    // failures different texts, and they could no longer be counted as repeats.
    EXPECT_EQ(countOccurrences(log, "particle:'"), 0) << log;
    // The mark is appended once to the title set above, although several calls failed.
    EXPECT_STREQ(windowGetCaption(), "Quiet Harbor JS ERROR");
    // The particles are still drawn where they were placed, since no callback moved them.
    EXPECT_TRUE(lit(32, 32));
}

TEST_F(ParticleBindingsTest, DefaultTextureListsSkipWhatIsNotATexture)
{
    run("var t = imageLoadImage('" + IMAGE + "'); var c = initParticleContainer();");
    ParticleContainer *container = objectOf<ParticleContainer>("c.ptr", KIND_PARTICLE_CONTAINER);
    ASSERT_NE(container, nullptr);
    // The cases share one container, and a call replaces the list left by the case before it.
    // 'textures' follows a list of one, so a value that is not a list has to bring the count down
    // to 0 and not leave the old textures in place.
    struct Case {
        const char *list;
        uint32_t count;
        // Null leaves the log unchecked and does not promise silence: the list with 'x' and t logs
        // two lines, which are checked after the loop.
        const char *line;  // the one error line expected, or null
    } cases[] = {
        {"[t.ptr, t.ptr]", 2, nullptr},
        {"[t.ptr, 'x', t, t.ptr]", 2, nullptr},
        {"[]", 0, nullptr},
        {"[t.ptr]", 1, nullptr},
        {"'textures'", 0, nullptr},
        {"[c.ptr]", 0, "ERROR: 1/1 texture pointer is not valid. Are you passing texture pointer correctly?"},
        {"new Array(1025)", 0, "ERROR: setParticleContainerDefaultTextureList: 1025 textures refused, at most 1024"},
    };
    run("setParticleContainerDefaultTextureList(c.ptr, [t.ptr])");
    for (const Case &c : cases) {
        // Writes out repeats pending from the case before, so they do not end up in this capture.
        debugFlushRepeats();
        logCaptureStart();
        run(std::string("setParticleContainerDefaultTextureList(c.ptr, ") + c.list + ")");
        std::string log = logCaptureStop();
        EXPECT_EQ(container->particleDefaultTextureCount, c.count) << c.list;
        if (c.line) {
            EXPECT_EQ(countOccurrences(log, c.line), 1) << log;
        }
    }
    debugFlushRepeats();
    logCaptureStart();
    // Positions in the messages count from 1: 'x' is 2 of 4, and t, the object given in place of
    // its ptr, is 3 of 4.
    run("setParticleContainerDefaultTextureList(c.ptr, [t.ptr, 'x', t, t.ptr])");
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: 2/4 texture pointer is not valid."), 1) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: 3/4 texture pointer is not valid."), 1) << log;
}

TEST_F(ParticleBindingsTest, TexturedParticlesDrawTheirImage)
{
    run("var t = imageLoadImage('" + IMAGE +
        "'); var c = initParticleContainer();"
        "setParticleContainerDefaultTextureList(c.ptr, [t.ptr]);"
        "setParticleContainerPerspective3d(c.ptr, 0);"
        "setParticleContainerPosition(c.ptr, 8, 8, 0);"
        "setParticleContainerPositionRange(c.ptr, 0, 0, 0, 0, 0, 0);"
        "setParticleContainerParticleFadeTimeRange(c.ptr, 0, 0);"
        "initParticleContainerParticles(c.ptr, 0, 1);");
    draw2d("drawParticleContainer(c.ptr)");  // 32x32 image from 8, 8
    // The position is a corner of the image and not its centre, so the image covers 8 to 39 in
    // both directions. The checks stay a little inside and outside these edges.
    EXPECT_TRUE(lit(9, 9));
    EXPECT_TRUE(lit(38, 38));
    EXPECT_FALSE(lit(7, 7));
    EXPECT_FALSE(lit(41, 41));
}

TEST_F(ParticleBindingsTest, BadArgumentsAreRefusedWithOneLine)
{
    // Both pointers are live; used in each other's place below, they show that the kind of object
    // is checked and not only that one exists.
    run("var s = loadSplineContainerFromFile('line.dat'); var c = initParticleContainer();");
    struct Case {
        const char *code;
        // A part of the expected line. 1e39 is finite in a script but beyond the largest float,
        // about 3.4e38, so it is refused like Infinity. 131073 is one over the limit; 131000 and
        // 1000 are each within it, but their sum of 132000 is not.
        const char *line;
    } cases[] = {
        {"drawParticleContainer(null)", "drawParticleContainer: argument 1 'null' is not a live particle container"},
        {"drawParticleContainer(c)", "drawParticleContainer: argument 1 '[object Object]' is not a live particle"},
        {"drawParticleContainer(s.ptr)", "drawParticleContainer: argument 1 '0x"},
        {"drawSplineContainer(c.ptr, 0, 1)", "drawSplineContainer: argument 1 '0x"},
        {"drawSplineContainer(s.ptr, 'half', 1)", "drawSplineContainer: argument 2 'half' is not a finite number"},
        {"drawSplineContainer(s.ptr, 0)", "drawSplineContainer: argument 3 'undefined' is not a finite number"},
        {"initParticleContainerParticles(c.ptr, 0, 131073)",
         "initParticleContainerParticles: argument 3 '131073' is not a number from 0 to 131072"},
        {"initParticleContainerParticles(c.ptr, -1, 1)", "initParticleContainerParticles: argument 2 '-1'"},
        {"initParticleContainerParticles(c.ptr, 131000, 1000)", "Particles 131000 to 132000 refused"},
        {"setParticleContainerParticleInitCountMax(c.ptr, -2)", "setParticleContainerParticleInitCountMax: argument 2"},
        {"setParticleContainerPosition(c.ptr, 1, 'up', 3)", "setParticleContainerPosition: argument 3 'up'"},
        {"setParticleContainerPositionRange(c.ptr, 0, 0, 0, 1, 1, Infinity)",
         "setParticleContainerPositionRange: argument 7 'Infinity' is not a finite number"},
        {"setParticleContainerParticleColor(c.ptr, 1, 1, 1)", "setParticleContainerParticleColor: argument 5"},
        {"setParticleContainerTime(c.ptr, 1e39, 1)", "setParticleContainerTime: argument 2 '1e+39'"},
        {"bindParticleContainerInitParticleFunction(c.ptr, 42)",
         "bindParticleContainerInitParticleFunction: argument 2 '42' is not the name of a script function"},
        {"setParticleColor(c.ptr, 1, 1, 1, 1)", "setParticleColor: argument 1 '0x"},
        {"setParticleActive(undefined, 1)", "setParticleActive: argument 1 'undefined' is not a live particle"},
        {"setParticleContainerDefaultTextureList(s.ptr, [])", "setParticleContainerDefaultTextureList: argument 1"},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        EXPECT_EQ(run(c.code), "undefined") << c.code;
        std::string log = logCaptureStop();
        // Exactly one line for a refused call: the first bad argument ends it, with no further
        // errors from the engine.
        EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << c.code << "\n" << log;
        EXPECT_EQ(countOccurrences(log, c.line), 1) << c.code << "\n" << log;
    }
    // The refused calls must not have added a particle on the way, so the container is still
    // empty.
    EXPECT_EQ(objectOf<ParticleContainer>("c.ptr", KIND_PARTICLE_CONTAINER)->particleCount, 0u);
}

}  // namespace
