#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/player/frameTimes.h"
#include "system/ui/window/window.h"

namespace {

class FrameTimesTest : public GlTest {
protected:
};

// Records one drawn frame with the given spans.
void recordFrame(double scripts, const char *effect, double swap)
{
    frameTimesBegin();
    frameTimesAdd(FRAME_PHASE_SCRIPTS, effect, scripts);
    frameTimesAdd(FRAME_PHASE_SWAP, "swap", swap);
    frameTimesEnd(1);
}

TEST_F(FrameTimesTest, FramesAreSplitRecordedAndSummed)
{
    struct Case {
        double scripts, swap;
        int drawn;
    } cases[] = {{0.004, 0.002, 1}, {0.010, 0.001, 1}, {0.5, 0.5, 0}, {0.001, 0.003, 1}};
    for (const Case &c : cases) {
        frameTimesBegin();
        frameTimesAdd(FRAME_PHASE_SCRIPTS, "fx", c.scripts);
        frameTimesAdd(FRAME_PHASE_SWAP, "swap", c.swap);
        frameTimesEnd(c.drawn);
    }
    ASSERT_EQ(frameTimesCount(), 3) << "a frame not drawn is not recorded";
    EXPECT_DOUBLE_EQ(frameTimesAt(0).seconds[FRAME_PHASE_SCRIPTS], 0.001);
    EXPECT_DOUBLE_EQ(frameTimesAt(1).seconds[FRAME_PHASE_SCRIPTS], 0.010);
    EXPECT_DOUBLE_EQ(frameTimesAt(2).seconds[FRAME_PHASE_SWAP], 0.002);
    EXPECT_GE(frameTimesAt(0).seconds[FRAME_PHASE_ENGINE], 0.0);
    EXPECT_EQ(frameTimesAt(3).seconds[FRAME_PHASE_SCRIPTS], 0.0);
    double totals[FRAME_PHASE_COUNT];
    int frames = 0;
    frameTimesTotals(totals, &frames);
    EXPECT_EQ(frames, 3);
    EXPECT_DOUBLE_EQ(totals[FRAME_PHASE_SCRIPTS], 0.015);
    // The record keeps the last FRAME_TIME_HISTORY frames.
    for (int i = 0; i < FRAME_TIME_HISTORY + 5; i++) {
        recordFrame(0.001 * (i % 7), "fx", 0);
    }
    EXPECT_EQ(frameTimesCount(), FRAME_TIME_HISTORY);
    EXPECT_DOUBLE_EQ(frameTimesAt(0).seconds[FRAME_PHASE_SCRIPTS], 0.001 * ((FRAME_TIME_HISTORY + 4) % 7));
}

TEST_F(FrameTimesTest, AFrameOverBudgetLogsOneLineNamingThePhaseAndTheEffectAtMostOncePerSecond)
{
    logCaptureStart();
    recordFrame(0.005, "calm", 0.001);
    recordFrame(0.030, "heavy", 0.001);
    recordFrame(0.040, "heavier", 0.001);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "Frame over budget"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "Frame over budget: scripts took 30.0 ms of 16.7 ms, most in 'heavy' (30.0 ms)"), 1)
        << log;
    // Engine work over budget is named by what took most of it, or the player itself.
    frameTimesReset();
    logCaptureStart();
    frameTimesBegin();
    double spin = frameTimesNow();
    while (frameTimesNow() - spin < 0.021) {
    }
    // The whole span so far went to the refresh, so it is what took most of the engine work.
    frameTimesAdd(FRAME_PHASE_ENGINE, "refresh", frameTimesNow() - spin);
    frameTimesEnd(1);
    log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "Frame over budget: engine work took"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "most in 'refresh' ("), 1) << log;
}

TEST_F(FrameTimesTest, StripShowsEachPhaseInItsColourWithItsOwnState)
{
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    for (int i = 0; i < FRAME_TIME_HISTORY; i++) {
        recordFrame(FRAME_BUDGET_SECONDS, "fx", FRAME_BUDGET_SECONDS);
    }
    frameTimesDraw(64, 64);
    // The strip is a quarter of the window for three budgets: scripts fill the lowest third of it,
    // engine work (about none) nothing, the swap the next third; the budget line is red.
    struct Case {
        int y;
        uint32_t colour;
    } cases[] = {{2, rgba(255, 178, 25)}, {8, rgba(153, 153, 153)}, {5, rgba(255, 51, 51)}, {40, rgba(0, 0, 0)}};
    for (const Case &c : cases) {
        uint32_t pixel = glTestPixel(60, c.y);
        for (int shift = 8; shift < 32; shift += 8) {
            EXPECT_NEAR((int)((pixel >> shift) & 255), (int)((c.colour >> shift) & 255), 2) << "y " << c.y;
        }
    }
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[2], 0.3f) << "the caller's colour comes back";
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
}

}  // namespace
