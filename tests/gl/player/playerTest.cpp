/*
 * Starts small scripted demos, moves their clock to chosen times and checks which effects ran, in
 * which order and with what progress. Scripts report through debug prints, so a test captures the
 * log around a start or a frame and reads the result from it; the drawing tests read pixels back
 * instead. Further tests cover what the player does between frames: holding back GL state,
 * reloading changed files, delaying keys pressed during a load and carrying on after script
 * errors. Tool mode is a global switch, so the tests that turn it on turn it off again for those
 * that follow.
 */
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "glContext.h"
#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/debug/debug.h"
#include "system/player/player.h"
#include "system/timer/timer.h"
#include "system/ui/input/inputSdl.h"
#include "system/ui/window/window.h"

namespace {

// An effect file that logs "<tag> <effect> <scene> <progress>" on every run.
const char RUN_LOGGER[] = R"(Effect.define({
    init: function (name) { debugPrint("init " + name + " " + getSceneName()); },
    run: function (name) { debugPrint("run " + name + " " + getSceneName() + " " + getSceneProgressPercent()); },
    deinit: function (name) { debugPrint("deinit " + name); }
});)";

// The "run ..." lines of a log, in order.
std::vector<std::string> runLines(const std::string &log)
{
    std::vector<std::string> lines;
    size_t at = 0;
    // The search includes the line break before "run ", so the word inside another line does not
    // count. It resumes at the break that ends the line found, since that same break opens the
    // next one: in "\nrun a\nrun b\n" the first hit is at 0, the second at 6. A last line without
    // a break gives npos, which takes the rest of the text and ends the loop.
    while ((at = log.find("\nrun ", at)) != std::string::npos) {
        size_t end = log.find('\n', at + 1);
        lines.push_back(log.substr(at + 1, end - at - 1));
        at = end;
    }
    return lines;
}

// Draws a frame at a time and returns the effect runs it logged.
std::vector<std::string> runsAt(ScriptedDemo &demo, float seconds)
{
    // The capture opens just before the frame, so runs logged by earlier frames or by the start
    // are left out.
    logCaptureStart();
    demo.frameAt(seconds);
    return runLines(logCaptureStop());
}

using Runs = std::vector<std::string>;

TEST(Player, ScenesAreActiveFromStartToBeforeEnd)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    // A plain fourth argument is a length and one with '#' a time on the clock. "relative" thus
    // lasts from 10 to 15 s, "later" from 12 to 20 s, and "absolute" would end at 5 s, before it
    // starts, so it runs at none of the times tried. At 12.5 s the progress is 2.5 / 5 = 0.5 and
    // 0.5 / 8 = 0.0625.
    demo.writeDemo("", R"(
        addPlayerEffect("e", "data/js/effects/logger.js");
        addPlayerScene("", "relative", "e", "0:10", "0:05");
        addPlayerScene("", "absolute", "e", "0:10", "#0:05");
        addPlayerScene("", "later", "e", "#0:12", "#0:20");)");
    demo.start();
    struct Case {
        float time;
        Runs runs;
    } cases[] = {
        {9.99f, {}},
        {10.0f, {"run e relative 0"}},
        {12.5f, {"run e relative 0.5", "run e later 0.0625"}},
        {15.0f, {"run e later 0.375"}},
        {20.0f, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runsAt(demo, c.time), c.runs) << "at " << c.time;
    }
}

TEST(Player, ChildScenesRunOnlyUnderAnEffectlessParent)
{
    // The demo is held by a pointer so that the test can destroy it while the log is being
    // captured; the reference must not be used after that.
    auto owned = std::make_unique<ScriptedDemo>();
    ScriptedDemo &demo = *owned;
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    demo.writeDemo("", R"(
        addPlayerEffect("a", "data/js/effects/logger.js");
        addPlayerEffect("b", "data/js/effects/logger.js");
        addPlayerEffect("only", "data/js/effects/logger.js");
        addPlayerScene("", "container", undefined, "0:00", "0:10");
        addPlayerScene("container", "first", "a", "0:00", "0:04");
        addPlayerScene("container", "second", "only", "0:02", "#0:06");
        addPlayerScene("", "withEffect", "b", "0:00", "0:12");
        addPlayerScene("withEffect", "ignored", "a", "0:00", "0:10");)");
    logCaptureStart();
    demo.start();
    std::string init = logCaptureStop();
    EXPECT_NE(init.find("init only second"), std::string::npos) << "effects of child scenes are initialised";
    // At 3 s "first" is at 3 / 4, "second" (2 to 6 s) at 1 / 4 and "withEffect" at 3 / 12. The
    // children run in their parent's place, before the next top-level scene. "ignored" is missing
    // although its time has come, because its parent has an effect of its own.
    EXPECT_EQ(runsAt(demo, 3.0f), (Runs{"run a first 0.75", "run only second 0.25", "run b withEffect 0.25"}));
    logCaptureStart();
    owned.reset();
    EXPECT_NE(logCaptureStop().find("deinit only"), std::string::npos) << "and taken down";
}

TEST(Player, RedeclaredSceneKeepsTheTimeline)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    demo.writeDemo("", R"(
        addPlayerEffect("e", "data/js/effects/logger.js");
        addPlayerScene("", "one", "e", "0:00", "0:10");
        addPlayerScene("", "two", "e", "0:00", "0:10");
        addPlayerScene("", "three", "e", "0:00", "0:10");
        addPlayerScene("", "one", "e", "0:00", "0:20");)");
    demo.start();
    // The second declaration of "one" replaces its length of 10 s with 20 s, so 15 / 20 gives 0.75
    // while the other two have ended. At 5 s three runs, not four, show that the scene was changed
    // in place and that "two" and "three" were kept.
    EXPECT_EQ(runsAt(demo, 15.0f), (Runs{"run e one 0.75"}));
    EXPECT_EQ(runsAt(demo, 5.0f).size(), 3u);
}

// A script cannot declare the engine's own scene: its shader programs are still built.
TEST(Player, ScriptCannotRedeclareTheBuiltInScene)
{
    ScriptedDemo demo;
    demo.write("data/plain.vs", "void main() { gl_Position = ftransform(); }");
    demo.writeDemo("", R"(
        addShader("plain", "plain.vs");
        addShaderProgram("program");
        addShaderToProgramByName("program", "plain");
        addPlayerScene(null, "GLOBALS", undefined, "0:00", "0:01");)");
    // Both the refused call and the shader build are logged during the start, so the capture has
    // to surround it.
    logCaptureStart();
    demo.start();
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: addPlayerScene: scene name 'GLOBALS' is the engine's own, call ignored!"),
              1)
        << log;
    EXPECT_NE(log.find("Initializing shaders"), std::string::npos) << log;
}

TEST(Player, SharedEffectReportsTheSceneBeingRun)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    demo.writeDemo("", R"(
        addPlayerEffect("e", "data/js/effects/logger.js");
        addPlayerScene("", "left", "e", "0:00", "0:10");
        addPlayerScene("", "right", "e", "0:00", "0:20");)");
    logCaptureStart();
    demo.start();
    EXPECT_EQ(countOccurrences(logCaptureStop(), "init e"), 1) << "a shared effect is initialised once";
    // Scene name and progress come from the scene being drawn, not from the effect: the same 5 s
    // is half of "left" and a quarter of "right".
    EXPECT_EQ(runsAt(demo, 5.0f), (Runs{"run e left 0.5", "run e right 0.25"}));
}

// Native effects that draw a full-screen colour and leave state behind.
void drawRed(PlayerScene *)
{
    glColor3f(1, 0, 0);
    glRectf(-1, -1, 1, 1);
    // The move comes after the drawing, so it does not affect this effect; if it leaked, the next
    // scene's rectangle would land far off the screen.
    glTranslatef(100, 0, 0);
}

void drawGreenHalf(PlayerScene *)
{
    // No colour is set here on purpose: the left half shows whatever current colour the scene was
    // handed.
    glRectf(-1, -1, 0, 1);
}

TEST(Player, ScenesLayerInOrderAndLeaveNoStateBehind)
{
    ScriptedDemo demo;
    demo.writeDemo("", "");
    demo.start();
    addPlayerEffect("red", "native", nullptr, drawRed, nullptr);
    addPlayerEffect("half", "native", nullptr, drawGreenHalf, nullptr);
    addPlayerScene(nullptr, "red", "red", "0:00", "0:10");
    addPlayerScene(nullptr, "half", "half", "0:00", "0:10");
    demo.frameAt(1.0f);
    // The state is spoilt from outside with a green colour, and the scenes are then run directly,
    // without the frame setup in between.
    glDisable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0, 1, 0);
    playerRun();
    // The second scene starts from the scenes' own state (opaque white, the frame's matrices),
    // neither the first scene's colour and place nor what was set outside the scenes.
    constexpr uint32_t RED_GREEN = 0xffff0000u;
    // The mask keeps the red and green bytes. White over red reads 255, 255 there; a leaked red
    // would read 255, 0, a leaked green 0, 255, and a leaked move would leave plain red. Column 10
    // of 64 lies in the half that the second scene covers, column 54 outside it.
    EXPECT_EQ(glTestPixel(10, 32) & RED_GREEN, rgba(255, 255, 0, 0)) << "white over red on the left";
    EXPECT_EQ(glTestPixel(54, 32) & RED_GREEN, rgba(255, 0, 0, 0)) << "red alone on the right";
}

// An effect that draws a white square over the middle half of the screen with identity matrices.
const char WHITE_SQUARE[] = R"(Effect.define({
    init: function (name) {},
    run: function (name) {
        glMatrixMode(GL_PROJECTION); glLoadIdentity(); glMatrixMode(GL_MODELVIEW); glLoadIdentity();
        glBegin(GL_QUADS); glVertex2f(-0.5, -0.5); glVertex2f(0.5, -0.5); glVertex2f(0.5, 0.5); glVertex2f(-0.5, 0.5); glEnd();
    },
    deinit: function (name) {}
});)";

// The white pixels of a 64x64 back buffer.
int whitePixels()
{
    std::vector<uint8_t> pixels = glTestReadPixels(64, 64);
    int white = 0;
    // Four bytes make a pixel, and the bound i + 3 also copes with an empty buffer. The three
    // colour bytes must be exactly 255, so a square dimmed by light or fog does not count.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        white += pixels[i] == 255 && pixels[i + 1] == 255 && pixels[i + 2] == 255;
    }
    return white;
}

TEST(Player, NothingAnEffectSetsReachesTheNextTopLevelScene)
{
    // Each case would spoil the square if it leaked: outlines instead of a fill, blocked colour
    // writes, culled faces, black lighting, full fog, a one-pixel scissor box or a stencil test
    // that rejects everything. Two cases also leave attribute or matrix stacks unbalanced. They
    // are tried from init as well as run, since both execute script code that can change GL state.
    struct Case {
        const char *where;
        const char *code;
    } cases[] = {
        {"init", "glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);"},
        {"run", "glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);"},
        {"init", "glColorMask(false, false, false, false);"},
        {"run", "glEnable(GL_CULL_FACE); glCullFace(GL_FRONT_AND_BACK);"},
        {"init", "glEnable(GL_LIGHTING); glLightModelfv(GL_LIGHT_MODEL_AMBIENT, [0, 0, 0, 1]);"},
        {"run", "glEnable(GL_FOG); glFogi(GL_FOG_MODE, GL_LINEAR); glFogf(GL_FOG_END, 0);"},
        {"run", "glPushAttrib(GL_ALL_ATTRIB_BITS); glEnable(GL_SCISSOR_TEST); glScissor(0, 0, 1, 1);"},
        {"init", "glMatrixMode(GL_TEXTURE); glPushMatrix(); glMatrixMode(GL_MODELVIEW); glPushMatrix();"},
        {"run", "glEnable(GL_STENCIL_TEST); glStencilFunc(GL_NEVER, 0, 0);"},
    };
    for (const Case &c : cases) {
        ScriptedDemo demo;
        // The code goes into the method named by the case and the other one stays empty, so a
        // failure points at a single place.
        std::string leak = std::string("Effect.define({ init: function (name) {") +
                           (strcmp(c.where, "init") == 0 ? c.code : "") + "}, run: function (name) {" +
                           (strcmp(c.where, "run") == 0 ? c.code : "") + "}, deinit: function (name) {} });";
        demo.write("data/js/effects/leak.js", leak);
        demo.write("data/js/effects/square.js", WHITE_SQUARE);
        demo.writeDemo("", R"(
            addPlayerEffect("leak", "data/js/effects/leak.js");
            addPlayerEffect("square", "data/js/effects/square.js");
            addPlayerScene("", "first", "leak", "0:00", "0:10");
            addPlayerScene("", "second", "square", "0:00", "0:10");)");
        demo.start();
        // The second frame also shows a leak that outlives the frame in which it arose.
        demo.frameAt(1.0f);
        demo.frameAt(2.0f);
        // The square spans -0.5 to 0.5 of a range of 2, half of the 64 pixels each way, hence 32
        // by 32.
        EXPECT_EQ(whitePixels(), 32 * 32) << c.where << ": " << c.code;
    }
}

TEST(Player, ToolModeNamesOnlyChildrenThatLeaveStateToTheirSiblings)
{
    ScriptedDemo demo;
    setToolMode(1);
    demo.write("data/js/effects/leak.js",
               "Effect.define({ init: function (name) {}, run: function (name) { glEnable(GL_CULL_FACE); },"
               " deinit: function (name) {} });");
    demo.write("data/js/effects/square.js", WHITE_SQUARE);
    // The same leak is placed in three spots. "top" is a top-level scene and "last" has no sibling
    // after it, so neither is named; "child" runs before "b" under the same parent and is the one
    // reported.
    demo.writeDemo("", R"(
        addPlayerEffect("top", "data/js/effects/leak.js");
        addPlayerEffect("child", "data/js/effects/leak.js");
        addPlayerEffect("last", "data/js/effects/leak.js");
        addPlayerScene("", "alone", "top", "0:00", "0:10");
        addPlayerScene("", "parent", undefined, "0:00", "0:10");
        addPlayerScene("parent", "a", "child", "0:00", "0:10");
        addPlayerScene("parent", "b", "last", "0:00", "0:10");)");
    logCaptureStart();
    demo.start();
    demo.frameAt(1.0f);
    demo.frameAt(2.0f);
    std::string log = logCaptureStop();
    setToolMode(0);
    // Two frames were drawn, yet a single line is expected: the report does not come back with
    // every frame.
    EXPECT_EQ(countOccurrences(log, "left GL state behind"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "Effect 'child' left GL state behind: GL_CULL_FACE 1 (was 0)"), 1) << log;
}

TEST(Player, PausedClockRunsNothingUntilARedrawIsForced)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    demo.writeDemo("", R"(
        addPlayerEffect("e", "data/js/effects/logger.js");
        addPlayerScene("", "s", "e", "0:00", "0:10");)");
    demo.start();
    demo.frameAt(2.0f);
    // The frame at 2 s is drawn before the capture starts, so its run is not counted. Of the four
    // refreshes only the one right after the forced redraw runs the effect: the clock stands
    // still, and the request is used up by that refresh.
    logCaptureStart();
    playerRefresh();
    playerRefresh();
    playerForceRedraw();
    playerRefresh();
    playerRefresh();
    EXPECT_EQ(runLines(logCaptureStop()).size(), 1u);
}

TEST(Player, ToolKeysPressedWhileLoadingWaitForTheLoad)
{
    ScriptedDemo demo;
    setToolMode(1);
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    demo.writeDemo("", R"(
        addPlayerEffect("e", "data/js/effects/logger.js");
        addPlayerScene("", "s", "e", "0:00", "0:10");)");
    // SDL_Event is a union whose members all begin with the type, so both names set the same byte.
    // The modifier field stays zero, which is why Ctrl is sent as a key of its own around the
    // others.
    auto key = [](Uint8 type, SDLKey sym) {
        SDL_Event event = {};
        event.type = event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        SDL_PushEvent(&event);
    };
    // Ctrl+2 (a second on) and Ctrl+5 (a rebuild), read by the loading loop while the effects load.
    demo.start(64, 64, [&key] {
        key(SDL_KEYDOWN, SDLK_LCTRL);
        for (SDLKey sym : {SDLK_2, SDLK_5}) {
            key(SDL_KEYDOWN, sym);
            key(SDL_KEYUP, sym);
        }
        key(SDL_KEYUP, SDLK_LCTRL);
    });
    // The clock has to stand still for the check below: set to 0 here, it can reach 1.0 only
    // through the held-back seek.
    ASSERT_TRUE(timerIsPaused());
    timerSetTime(0.0f);
    EXPECT_EQ(playerGetRefreshRequest(), -1) << "no rebuild asked for in the middle of the load";
    // This poll, the first after the load, is what applies the keys that were kept back. The
    // request then changes from -1, none, to 0, a rebuild waiting for the next refresh.
    EXPECT_EQ(inputPollEvents(), 0);
    EXPECT_NEAR(timerGetTime(), 1.0f, 1e-4) << "the seek waited for the load and then applied";
    EXPECT_EQ(playerGetRefreshRequest(), 0);
    setToolMode(0);
}

TEST(Player, ToolModeReloadsAChangedEffectFile)
{
    ScriptedDemo demo;
    setToolMode(1);
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    demo.writeDemo("", R"(
        addPlayerEffect("e", "data/js/effects/logger.js");
        addPlayerScene("", "s", "e", "0:00", "0:10");)");
    demo.start();
    demo.frameAt(1.0f);
    // The new text has no deinit, so a "deinit e" in the log can only come from the old version
    // being taken down.
    demo.write("data/js/effects/logger.js", "Effect.define({ init: function (n) { debugPrint('init again'); },"
                                            " run: function (n) { debugPrint('run changed'); } });");
    // The time stamp is moved on so that the change shows even though both writes happen close
    // together; the watch must then look at the files before the frame is drawn.
    demo.touchLater("data/js/effects/logger.js", 5);
    demo.watchFiles();
    windowSetTitle("Title");
    // The flag is raised while the effect's file is the owner, which ties it to that file; the
    // owner is cleared again so that later errors are not booked to it.
    windowSetErrorOwner(demo.path("data/js/effects/logger.js").c_str());
    windowRaiseErrorFlag(WINDOW_ERROR_JS);  // as an earlier error of the effect would
    windowSetErrorOwner(nullptr);
    logCaptureStart();
    demo.frameAt(2.0f);
    std::string log = logCaptureStop();
    size_t modified = log.find("File '" + demo.path("data/js/effects/logger.js") + "' has been modified");
    size_t deinit = log.find("deinit e"), init = log.find("init again"), run = log.find("run changed");
    ASSERT_NE(modified, std::string::npos) << log;
    // The old version is taken down before the new one is initialised, and the new one runs within
    // the same frame.
    EXPECT_LT(modified, deinit);
    EXPECT_LT(deinit, init);
    EXPECT_LT(init, run);
    EXPECT_STREQ(windowGetTitle(), "Title");
    EXPECT_FALSE(windowHasErrorFlags()) << "the reload without error takes the effect's flag away";
    // A further frame must not report the change again, which shows that the new time stamp was
    // taken over.
    logCaptureStart();
    demo.frameAt(3.0f);
    EXPECT_EQ(countOccurrences(logCaptureStop(), "has been modified"), 0);
}

// Every save of a script is taken up, also saves within one second (the watch tells versions apart by
// their nanoseconds); a file a shell redirect has emptied before writing it is not read.
TEST(Player, ToolModeTakesUpEverySaveOfAScriptWithinOneSecond)
{
    constexpr int64_t SAVED_SECOND = 1700000000;
    const std::string file = "data/js/effects/version.js";
    // The words used are three letters long, so the non-empty versions have the same size and
    // differ to the watch by their time stamp alone.
    auto version = [](const char *word) {
        return std::string("Effect.define({ run: function (n) { debugPrint('run ") + word + "'); } });";
    };
    ScriptedDemo demo;
    setToolMode(1);
    demo.write(file, version("one"));
    // The stamp is fixed before the start, so the version first loaded is known to be older than
    // the saves below, by fractions of the same second.
    demo.setModified(file, SAVED_SECOND, 100000000);
    demo.writeDemo("", R"(
        addPlayerEffect("e", "data/js/effects/version.js");
        addPlayerScene("", "s", "e", "0:00", "0:10");)");
    demo.start();
    demo.frameAt(1.0f);
    const struct {
        long nanoseconds;
        std::string text;
        const char *runs;  // the line the frame after the save prints
    } SAVES[] = {
        {300000000, version("two"), "run two"},
        {300000001, "", "run two"},  // emptied by a redirect: the version before keeps running
        {600000000, version("six"), "run six"},  // the same size as the one before
    };
    for (const auto &save : SAVES) {
        // The stamp is set after the write, because writing gives the file the current time.
        demo.write(file, save.text);
        demo.setModified(file, SAVED_SECOND, save.nanoseconds);
        demo.watchFiles();
        logCaptureStart();
        demo.frameAt(2.0f);
        std::string log = logCaptureStop();
        EXPECT_NE(log.find(save.runs), std::string::npos) << save.nanoseconds << "\n" << log;
        // The emptied file has a new stamp too, one nanosecond later, so it is its emptiness that
        // keeps it from being taken up. It is not reported either.
        EXPECT_EQ(countOccurrences(log, "has been modified"), save.text.empty() ? 0 : 1) << log;
    }
}

TEST(Player, ScriptErrorsAreReportedAndTheDemoGoesOn)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/broken.js", "Effect.define({ init: function (n) { debugPrint('init ran'); } });\n"
                                            "throw new Error('file fails');");
    // Both methods fail: init by reading a property of null, run by throwing in every frame.
    demo.write("data/js/effects/failing.js", "Effect.define({ init: function (n) { null.x; },"
                                             " run: function (n) { throw new Error('run fails'); } });");
    demo.write("data/js/effects/logger.js", RUN_LOGGER);
    demo.writeDemo("", R"(
        addPlayerEffect("broken", "data/js/effects/broken.js");
        addPlayerEffect("failing", "data/js/effects/failing.js");
        addPlayerEffect("fine", "data/js/effects/logger.js");
        addPlayerScene("", "a", "broken", "0:00", "0:10");
        addPlayerScene("", "b", "failing", "0:00", "0:10");
        addPlayerScene("", "c", "fine", "0:00", "0:10");)");
    logCaptureStart();
    demo.start();
    demo.frameAt(1.0f);
    demo.frameAt(2.0f);
    // The second frame repeats the first one's error, which is held back and counted. The flush
    // writes out the pending "repeated 1 times" line; without it the capture could end before that
    // line appears.
    debugFlushRepeats();
    std::string log = logCaptureStop();
    std::string broken = demo.path("data/js/effects/broken.js"), failing = demo.path("data/js/effects/failing.js");
    EXPECT_NE(log.find("ERROR: Error in '" + broken + "': " + broken + ":2: Error: file fails"), std::string::npos)
        << log;
    EXPECT_NE(log.find("init ran"), std::string::npos) << "Effect.init follows a failed file";
    EXPECT_NE(log.find("ERROR: eval failed for 'Effect.init(\"failing\")': " + failing + ":1: TypeError"),
              std::string::npos);
    // The first occurrence is logged in full with its stack, and the repeat adds no second copy.
    EXPECT_EQ(countOccurrences(log, "ERROR: eval failed for 'Effect.run(\"failing\")': " + failing +
                                        ":1: Error: run fails\n    at [anon] (" + failing + ":1)\n"),
              1)
        << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: repeated 1 times: eval failed for 'Effect.run(\"failing\")'"), 1);
    EXPECT_EQ(countOccurrences(getScreenText(), "run fails"), 1);
    // Two frames give two runs of "fine", whose scene comes after both failing ones.
    EXPECT_EQ(runLines(log).size(), 2u) << "the healthy effect keeps running";
    // A find from the back that may start no later than 0 is a test for a prefix: the caption has
    // to begin with the error mark.
    EXPECT_EQ(std::string(windowGetCaption()).rfind("JS ERROR - Time: ", 0), 0u) << windowGetCaption();
}

}  // namespace
