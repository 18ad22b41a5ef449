#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glContext.h"
#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/datatypes/handle.h"
#include "system/debug/debug.h"
#include "system/player/player.h"
#include "system/timer/timer.h"

namespace {

// A demo whose effect loads an image and paints the screen white.
class RefreshTest : public testing::Test {
protected:
    ScriptedDemo demo;
    void SetUp() override
    {
        std::filesystem::copy_file(std::string(SOURCE_DIR) + "/data/star.png", demo.path("data/star.png"));
        demo.write("data/js/effects/white.js", R"(Effect.define({
            init: function (name) { imageLoadImage("star.png"); debugPrint("init white"); },
            run: function (name) {
                glDisable(GL_DEPTH_TEST);
                glColor3f(1, 1, 1);
                glRectf(-1, -1, 1, 1);
            }
        });)");
        demo.writeDemo("", R"(
            addPlayerEffect("white", "data/js/effects/white.js");
            addPlayerScene("", "white", "white", "0:00", "0:30");)");
        setToolMode(1);
        demo.start();
    }
    // Requests a refresh and draws the frame that carries it out; returns the log.
    std::string refresh(int deep)
    {
        playerRequestRefresh(deep);
        logCaptureStart();
        playerRefresh();
        return logCaptureStop();
    }
};

TEST_F(RefreshTest, ShallowRefreshKeepsImagesAndDeepRefreshReloadsThem)
{
    demo.frameAt(3.0f);
    std::string shallow = refresh(0);
    EXPECT_NE(shallow.find("Doing shallow refresh"), std::string::npos);
    EXPECT_NE(shallow.find("init white"), std::string::npos) << "the scripts ran again";
    EXPECT_EQ(shallow.find("Loaded image"), std::string::npos) << "the texture was found by name";
    std::string deep = refresh(1);
    EXPECT_NE(deep.find("Doing deep refresh"), std::string::npos);
    EXPECT_NE(deep.find("Loaded image"), std::string::npos);
    EXPECT_NE(deep.find("'playerRefresh' duration:"), std::string::npos);
    EXPECT_TRUE(timerIsPaused()) << "a refresh while paused stays paused";
    // The two frames the refresh draws with the clock running may move it by a frame's time at most.
    EXPECT_NEAR(timerGetTime(), 3.0f, 0.05f) << "and keeps the demo time";
    EXPECT_EQ(playerGetRefreshRequest(), -1);
}

TEST_F(RefreshTest, RefreshWhileRunningKeepsRunning)
{
    demo.frameAt(2.0f);
    timerPause();
    refresh(0);
    EXPECT_FALSE(timerIsPaused());
    EXPECT_NEAR(timerGetTime(), 2.0f, 0.5f);
}

TEST_F(RefreshTest, RequestsAreCarriedOutOnlyInToolMode)
{
    setToolMode(0);
    demo.frameAt(1.0f);
    EXPECT_EQ(refresh(0).find("refresh"), std::string::npos);
    EXPECT_EQ(playerGetRefreshRequest(), 0) << "recorded, not acted on";
}

// A column right of the overlay's text: three glyphs of 18 pixels fill a line of a 64-pixel window.
constexpr int OVERLAY_CLEAR_X = 60;

// Draws a frame and reads the middle and the top rows back (the swap keeps the back buffer's picture).
void frameWithOverlay(ScriptedDemo &demo, uint32_t *middle, int *litTopPixels)
{
    demo.frameAt(1.0f);
    std::vector<uint8_t> pixels = glTestReadPixels(64, 64);
    const uint8_t *m = &pixels[(32 * 64 + OVERLAY_CLEAR_X) * 4];
    *middle = rgba(m[0], m[1], m[2]);
    *litTopPixels = 0;
    for (int y = 40; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            *litTopPixels += pixels[(y * 64 + x) * 4] > 200;
        }
    }
}

TEST_F(RefreshTest, MessageOverlayDarkensThePictureAndShowsTheErrors)
{
    debugLog(LOG_ERROR, "WWWWWWWW");
    uint32_t middle = 0;
    int lit = 0;
    frameWithOverlay(demo, &middle, &lit);
    EXPECT_EQ(middle, rgba(255, 255, 255)) << "no overlay until it is switched on";
    playerSetMessageDisplay(1);
    frameWithOverlay(demo, &middle, &lit);
    EXPECT_NEAR((int)(middle >> 24), 128, 2) << "half-transparent black over white";
    EXPECT_GT(lit, 5) << "white text at the top";
    setToolMode(0);
    playerSetMessageDisplay(1);
    frameWithOverlay(demo, &middle, &lit);
    EXPECT_EQ(middle, rgba(255, 255, 255)) << "nothing over the picture outside tool mode";
}

// The overlay reads whatever the failing effect left bound: here a program that paints red.
TEST(Overlay, ReadsOverAnEffectThatThrewWithItsProgramBound)
{
    ScriptedDemo demo;
    demo.write("data/shaders/red.fs", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    demo.write("data/js/effects/failing.js", R"(Effect.define({
        run: function (name) {
            glDisable(GL_DEPTH_TEST);
            activateShaderProgram("red");
            glRectf(-1, -1, 1, 1);
            throw new Error("failing on purpose");
        }
    });)");
    demo.writeDemo("", R"(
        addShader("red", "data/shaders/red.fs");
        addShaderProgram("red");
        addShaderToProgramByName("red", "red");
        addPlayerEffect("failing", "data/js/effects/failing.js");
        addPlayerScene("", "failing", "failing", "0:00", "0:30");)");
    setToolMode(1);
    demo.start();
    debugLog(LOG_ERROR, "WWWWWWWW");
    playerSetMessageDisplay(1);
    demo.frameAt(1.0f);
    std::vector<uint8_t> pixels = glTestReadPixels(64, 64);
    const uint8_t *m = &pixels[(32 * 64 + OVERLAY_CLEAR_X) * 4];
    EXPECT_NEAR(m[0], 128, 2) << "half-transparent black over the red picture";
    EXPECT_EQ(m[1], 0) << "the overlay's black is not drawn through the red program";
    int white = 0;
    for (int y = 40; y < 64; y++) {
        for (int x = 0; x < 64; x++) {
            const uint8_t *p = &pixels[(y * 64 + x) * 4];
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    }
    EXPECT_GT(white, 5) << "white text at the top";
    setToolMode(0);
}

// What an effect's frame buffer holds goes with it: shallow refreshes that make it again do not
// pile up live textures.
TEST(RefreshMemory, ShallowRefreshesKeepTheLiveObjectsFlat)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/pass.js", R"(var pass;
Effect.define({
    init: function (name) {
        pass = fboInit("pass");
        fboSetDimensions(pass.ptr, 32, 32);
        fboStoreDepth(pass.ptr, 1);
        fboGenerateFramebuffer(pass.ptr);
    },
    deinit: function (name) { fboDeinit(pass.ptr); }
});)");
    demo.writeDemo("", R"(
        addPlayerEffect("pass", "data/js/effects/pass.js");
        addPlayerScene("", "pass", "pass", "0:00", "0:30");)");
    setToolMode(1);
    demo.start();
    auto refreshes = [](int count) {
        for (int i = 0; i < count; i++) {
            playerRequestRefresh(0);
            playerRefresh();
        }
    };
    refreshes(3);
    unsigned live = handleCount();
    refreshes(20);
    EXPECT_EQ(handleCount(), live);
}

}  // namespace
