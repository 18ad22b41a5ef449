/*
 * Drives the window module through its public calls and compares getters, captured log text, the
 * GL viewport and the SDL caption with worked-out values. The module keeps its state between
 * calls, so the steps within a test build on each other. Size and ratio go in before windowInit,
 * which works out the letterboxed area; windowUpdateViewport then passes it to GL. Error flags are
 * raised under whichever owner was set last.
 */
#include <GL/gl.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/datatypes/memory.h"
#include "system/ui/window/window.h"

namespace {

class WindowTest : public GlTest {
protected:
};

TEST_F(WindowTest, ScreenAreaIsLetterboxed)
{
    // a:b is the ratio asked for; x, y, w, h the expected area. A window too tall keeps its width:
    // 800 * 9 / 16 = 450 high, with (600 - 450) / 2 = 75 above. One too wide keeps its height:
    // 1080 * 4 / 3 = 1440, with (1920 - 1440) / 2 = 240 at the left.
    struct Case {
        int width, height;
        double a, b;
        int x, y, w, h;
    } cases[] = {
        {1280, 720, 16, 9, 0, 0, 1280, 720},
        {800, 600, 16, 9, 0, 75, 800, 450},
        {1920, 1080, 4, 3, 240, 0, 1440, 1080},
        {1280, 1024, 16, 9, 0, 152, 1280, 720},
    };
    for (const Case &c : cases) {
        windowSetDimensions(c.width, c.height);
        setWindowScreenAreaAspectRatio(c.a, c.b);
        logCaptureStart();
        ASSERT_EQ(windowInit(), 0);
        std::string out = logCaptureStop();
        EXPECT_EQ(windowGetScreenAreaX(), c.x);
        EXPECT_EQ(windowGetScreenAreaY(), c.y);
        EXPECT_EQ(windowGetScreenAreaWidth(), c.w);
        EXPECT_EQ(windowGetScreenAreaHeight(), c.h);
        char line[96];
        snprintf(line, sizeof(line), "Screen area: x:%d, y:%d, w:%d, h:%d", c.x, c.y, c.w, c.h);
        EXPECT_NE(out.find(line), std::string::npos) << out;
    }
}

TEST_F(WindowTest, InvalidSizesAreRefused)
{
    windowSetDimensions(0, 480);
    logCaptureStart();
    EXPECT_EQ(windowInit(), -1);
    EXPECT_NE(logCaptureStop().find("ERROR: Invalid window 0x480"), std::string::npos);
    windowReset();
    // 3:4 is accepted with only a warning, and the 0.75 it stores is what the loop below expects
    // to survive each refused ratio.
    setWindowScreenAreaAspectRatio(3, 4);
    logCaptureStart();
    EXPECT_EQ(windowInit(), 0);
    EXPECT_NE(logCaptureStop().find("WARNING: Aspect ratio is funky!"), std::string::npos);
    // A ratio that is not a positive finite number would make the screen area's sizes undefined.
    for (double b : {0.0, -4.0, (double)NAN}) {
        logCaptureStart();
        setWindowScreenAreaAspectRatio(16, b);
        // The search text stops before the second number, so one string fits 0, -4 and NaN however
        // they are printed.
        EXPECT_EQ(countOccurrences(logCaptureStop(), "ERROR: Aspect ratio 16:"), 1) << b;
        EXPECT_DOUBLE_EQ(getWindowScreenAreaAspectRatio(), 0.75);
    }
}

TEST_F(WindowTest, ViewportFollowsAspectChangesButKeepsOffsets)
{
    windowSetDimensions(64, 64);
    setWindowScreenAreaAspectRatio(2, 1);
    ASSERT_EQ(windowInit(), 0);
    windowUpdateViewport();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 16);
    EXPECT_EQ(viewport[2], 64);
    EXPECT_EQ(viewport[3], 32);
    // Without another windowInit the height becomes 64 / 4 = 16, but y keeps the 16 worked out for
    // 2:1; centring afresh would give (64 - 16) / 2 = 24.
    setWindowScreenAreaAspectRatio(4, 1);
    windowUpdateViewport();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[1], 16);
    EXPECT_EQ(viewport[3], 16);
}

TEST_F(WindowTest, CaptionIsCut)
{
    std::string title(300, 't');
    windowSetTitle(title.c_str());
    EXPECT_EQ(std::string(windowGetTitle()), title.substr(0, 255));
    std::string suffix(300, 's');
    windowSetTitleSuffix(suffix.c_str());
    char *caption = nullptr;
    SDL_WM_GetCaption(&caption, nullptr);
    ASSERT_NE(caption, nullptr);
    // The title's 255 characters leave 64 for the separating space and the suffix, so the suffix
    // is cut as well.
    EXPECT_EQ(strlen(caption), 319u);
    EXPECT_EQ(std::string(windowGetTitle()), title.substr(0, 255));
}

// The caption keeps the title, adds the raised flags after it, then the suffix; each owner's flags
// go when that owner clears them, the demo-wide ones only when all are cleared.
TEST_F(WindowTest, ErrorFlagsFollowTheTitleUntilTheirOwnerClearsThem)
{
    windowSetTitle("Quiet Harbor");
    windowSetTitleSuffix("- Time: 0:03/1:00 FPS: 60");
    // Each step acts on the flags left by the steps before it. Both a.js and b.fs raise JS, so
    // clearing a.js leaves it showing until b.fs is cleared too.
    struct Step {
        const char *owner;  // owner for the step's action
        int raise;          // flag raised, or -1 to clear the owner's flags, -2 to clear all
        const char *caption;
    } steps[] = {
        {"a.js", WINDOW_ERROR_JS, "Quiet Harbor JS ERROR - Time: 0:03/1:00 FPS: 60"},
        {"b.fs", WINDOW_ERROR_GLSL, "Quiet Harbor JS ERROR GLSL ERROR - Time: 0:03/1:00 FPS: 60"},
        {"b.fs", WINDOW_ERROR_JS, "Quiet Harbor JS ERROR GLSL ERROR - Time: 0:03/1:00 FPS: 60"},
        {"a.js", -1, "Quiet Harbor JS ERROR GLSL ERROR - Time: 0:03/1:00 FPS: 60"},
        {"b.fs", -1, "Quiet Harbor - Time: 0:03/1:00 FPS: 60"},
        {"", WINDOW_ERROR_OPENGL, "Quiet Harbor OpenGL ERROR - Time: 0:03/1:00 FPS: 60"},
        {"a.js", -1, "Quiet Harbor OpenGL ERROR - Time: 0:03/1:00 FPS: 60"},
        {"a.js", -2, "Quiet Harbor - Time: 0:03/1:00 FPS: 60"},
    };
    for (const Step &step : steps) {
        windowSetErrorOwner(step.owner);
        if (step.raise >= 0) {
            windowRaiseErrorFlag(step.raise);
        } else if (step.raise == -1) {
            windowClearErrorFlags(step.owner);
        } else {
            windowClearAllErrorFlags();
        }
        char *caption = nullptr;
        SDL_WM_GetCaption(&caption, nullptr);
        ASSERT_NE(caption, nullptr);
        EXPECT_STREQ(caption, step.caption) << step.owner << " " << step.raise;
        EXPECT_STREQ(windowGetCaption(), step.caption);
        EXPECT_STREQ(windowGetTitle(), "Quiet Harbor");
    }
    windowSetErrorOwner(nullptr);
}

// More owners than the table holds share the demo-wide entry: their flags show, and stay until
// everything is cleared.
TEST_F(WindowTest, ErrorOwnersAreBounded)
{
    windowSetTitle("T");
    // The count has to exceed the owner table's size, or nothing overflows and the
    // windowHasErrorFlags check below fails.
    for (int i = 0; i < 100; i++) {
        windowSetErrorOwner(("effect" + std::to_string(i) + ".js").c_str());
        windowRaiseErrorFlag(i % 2 ? WINDOW_ERROR_JS : WINDOW_ERROR_OPENGL);
    }
    // effect0.js raises OpenGL before any JS flag, yet JS comes first: the caption's order does
    // not follow the order of raising.
    EXPECT_STREQ(windowGetCaption(), "T JS ERROR OpenGL ERROR");
    for (int i = 0; i < 100; i++) {
        windowClearErrorFlags(("effect" + std::to_string(i) + ".js").c_str());
    }
    EXPECT_TRUE(windowHasErrorFlags()) << "the overflow stays until a rebuild";
    windowClearAllErrorFlags();
    EXPECT_STREQ(windowGetCaption(), "T");
    windowSetErrorOwner(nullptr);
}

}  // namespace
