#include <GL/gl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/graphics/font/font.h"
#include "system/player/frameTimes.h"
#include "system/timer/threadClock.h"
#include "system/ui/window/window.h"

namespace {

class FrameTimesTest : public GlTest {
protected:
};

// Records one drawn frame with the given spans: the scripts' span and work, the swap's span (no work).
void recordFrame(double scripts, double scriptsWork, const char *effect, double swap)
{
    frameTimesBegin();
    frameTimesAdd(FRAME_PHASE_SCRIPTS, effect, scripts, scriptsWork);
    frameTimesAdd(FRAME_PHASE_SWAP, "swap", swap, 0);
    frameTimesEnd(1);
}

// Keeps the calling thread working until both its CPU clock and the wall clock have advanced by
// seconds: a CPU clock that counts in scheduler ticks can jump a whole tick ahead of the wall clock,
// and the frame record caps a span's work at its length.
void work(double seconds)
{
    double start = threadClockSeconds();
    auto wallStart = std::chrono::steady_clock::now();
    volatile double sink = 0;
    while (threadClockSeconds() - start < seconds ||
           std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() < seconds) {
        sink = sink + 1;
    }
}

TEST_F(FrameTimesTest, FramesAreSplitIntoWorkAndWaitingRecordedAndSummed)
{
    struct Case {
        double scripts, scriptsWork, swap;
        int drawn;
    } cases[] = {{0.004, 0.001, 0.002, 1}, {0.010, 0.010, 0.001, 1}, {0.5, 0.5, 0.5, 0}, {0.001, 0.003, 0.003, 1}};
    for (const Case &c : cases) {
        frameTimesBegin();
        frameTimesAdd(FRAME_PHASE_SCRIPTS, "fx", c.scripts, c.scriptsWork);
        frameTimesAdd(FRAME_PHASE_SWAP, "swap", c.swap, 0);
        frameTimesEnd(c.drawn);
    }
    ASSERT_EQ(frameTimesCount(), 3) << "a frame not drawn is not recorded";
    EXPECT_DOUBLE_EQ(frameTimesAt(0).seconds[FRAME_PHASE_SCRIPTS], 0.001);
    EXPECT_DOUBLE_EQ(frameTimesAt(0).workSeconds[FRAME_PHASE_SCRIPTS], 0.001) << "work is capped at the span";
    EXPECT_DOUBLE_EQ(frameTimesAt(1).workSeconds[FRAME_PHASE_SCRIPTS], 0.010);
    EXPECT_DOUBLE_EQ(frameTimesAt(2).seconds[FRAME_PHASE_SWAP], 0.002);
    EXPECT_EQ(frameTimesAt(2).workSeconds[FRAME_PHASE_SWAP], 0.0);
    EXPECT_GE(frameTimesAt(0).seconds[FRAME_PHASE_ENGINE], frameTimesAt(0).workSeconds[FRAME_PHASE_ENGINE]);
    EXPECT_EQ(frameTimesAt(3).seconds[FRAME_PHASE_SCRIPTS], 0.0);
    FrameTime totals;
    int frames = 0;
    frameTimesTotals(&totals, &frames);
    EXPECT_EQ(frames, 3);
    EXPECT_DOUBLE_EQ(totals.seconds[FRAME_PHASE_SCRIPTS], 0.015);
    EXPECT_DOUBLE_EQ(totals.workSeconds[FRAME_PHASE_SCRIPTS], 0.012);
    // The record keeps the last FRAME_TIME_HISTORY frames.
    for (int i = 0; i < FRAME_TIME_HISTORY + 5; i++) {
        recordFrame(0.001 * (i % 7), 0, "fx", 0);
    }
    EXPECT_EQ(frameTimesCount(), FRAME_TIME_HISTORY);
    EXPECT_DOUBLE_EQ(frameTimesAt(0).seconds[FRAME_PHASE_SCRIPTS], 0.001 * ((FRAME_TIME_HISTORY + 4) % 7));
}

TEST_F(FrameTimesTest, RealSpansBookTheThreadsWorkAndItsWaitingApart)
{
    frameTimesBegin();
    FrameClock begin = frameTimesClock();
    work(0.02);
    frameTimesAddSince(FRAME_PHASE_SCRIPTS, "busy", begin);
    // NOTE: the sleep is what is measured here: the thread waits and does no work.
    begin = frameTimesClock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    frameTimesAddSince(FRAME_PHASE_SWAP, "swap", begin);
    frameTimesEnd(1);
    FrameTime frame = frameTimesAt(0);
    EXPECT_GE(frame.workSeconds[FRAME_PHASE_SCRIPTS], 0.02);
    EXPECT_GE(frame.seconds[FRAME_PHASE_SCRIPTS], frame.workSeconds[FRAME_PHASE_SCRIPTS]);
    EXPECT_GE(frame.seconds[FRAME_PHASE_SWAP], 0.03);
    EXPECT_LT(frame.workSeconds[FRAME_PHASE_SWAP], 0.01) << "a sleeping thread does no work";
}

TEST_F(FrameTimesTest, AFrameOverBudgetNamesAPhaseOnlyForItsWorkAtMostOncePerSecond)
{
    struct Case {
        double scripts, scriptsWork;
        const char *line;  // the warning, or null for none
    } cases[] = {
        {0.005, 0.005, nullptr},
        {0.030, 0.030,
         "Frame over budget: the main thread worked 30.0 ms of 16.7 ms in scripts, most in 'heavy' (30.0 ms); 0.0 ms "
         "more waiting"},
        {0.105, 0.040,
         "Frame over budget: the main thread worked 40.0 ms of 16.7 ms in scripts, most in 'heavy' (40.0 ms); 65.0 ms "
         "more waiting"},
        // Waiting alone names no phase.
        {0.105, 0.009, "Frame over budget: scripts and engine work took 105."},
    };
    for (const Case &c : cases) {
        frameTimesReset();
        logCaptureStart();
        recordFrame(c.scripts, c.scriptsWork, "heavy", 0.001);
        recordFrame(c.scripts, c.scriptsWork, "heavy", 0.001);
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, "Frame over budget"), c.line ? 1 : 0) << log;
        if (c.line) {
            EXPECT_EQ(countOccurrences(log, c.line), 1) << log;
        }
        if (c.scriptsWork < FRAME_BUDGET_SECONDS && c.line) {
            EXPECT_EQ(countOccurrences(log, "in scripts, most in"), 0) << log;
            EXPECT_EQ(countOccurrences(log, "(the main thread worked 9.0 ms in scripts, "), 1) << log;
        }
    }
    // Engine work is named by what worked most in it, or the player itself.
    frameTimesReset();
    logCaptureStart();
    frameTimesBegin();
    FrameClock begin = frameTimesClock();
    work(0.025);
    frameTimesAddSince(FRAME_PHASE_ENGINE, "refresh", begin);
    frameTimesEnd(1);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "of 16.7 ms in engine work, most in 'refresh' ("), 1) << log;
}

TEST_F(FrameTimesTest, FiguresGiveTheAverageAndTheWorstFrameWithTheirWork)
{
    char text[160];
    frameTimesDescribe(text, sizeof(text));
    EXPECT_EQ(std::string(text).rfind("0 frames: average 0.0 ms (work 0.0 ms), worst 0.0 ms (work 0.0 ms)", 0), 0u)
        << text;
    recordFrame(0.010, 0.004, "fx", 0.002);
    recordFrame(0.030, 0.010, "fx", 0.002);
    frameTimesDescribe(text, sizeof(text));
    EXPECT_EQ(std::string(text).rfind("2 frames: average 22.0 ms (work 7.0 ms), worst 32.0 ms (work 10.0 ms)", 0), 0u)
        << text;
}

TEST_F(FrameTimesTest, StripShowsWorkAndWaitingOfEachPhaseWithItsScaleAboveBottomWithItsOwnState)
{
    constexpr int SIZE = 240, BOTTOM = 20;
    glTestOpen(SIZE, SIZE);
    logCaptureStart();
    fontInit();
    logCaptureStop();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    for (int i = 0; i < FRAME_TIME_HISTORY; i++) {
        recordFrame(FRAME_BUDGET_SECONDS, FRAME_BUDGET_SECONDS / 2, "fx", FRAME_BUDGET_SECONDS);
    }
    frameTimesDraw(SIZE, SIZE, BOTTOM);
    // The strip is a quarter of the window (60 pixels) for three budgets: the scripts' work fills its
    // lowest sixth bright, their waiting the next sixth dark; engine work (about none) nothing, the
    // swap's waiting the next third dark grey; the budget line is red, the third budget's grey.
    struct Case {
        int y;
        uint32_t colour;
    } cases[] = {{BOTTOM + 4, rgba(255, 178, 25)},  {BOTTOM + 15, rgba(102, 71, 10)},
                 {BOTTOM + 30, rgba(61, 61, 61)},   {BOTTOM + 20, rgba(255, 51, 51)},
                 {BOTTOM + 60, rgba(128, 128, 128)}, {BOTTOM - 5, rgba(0, 0, 0)}};
    for (const Case &c : cases) {
        uint32_t pixel = glTestPixel(SIZE - 4, c.y);
        for (int shift = 8; shift < 32; shift += 8) {
            EXPECT_NEAR((int)((pixel >> shift) & 255), (int)((c.colour >> shift) & 255), 2) << "y " << c.y;
        }
    }
    // The figures and the legend are text above the strip.
    int lit = 0;
    for (int y = BOTTOM + 61; y < BOTTOM + frameTimesDrawHeight(SIZE); y++) {
        for (int x = 0; x < SIZE / 2; x++) {
            lit += glTestPixel(x, y) == rgba(255, 255, 255);
        }
    }
    EXPECT_GT(lit, 100) << "no text above the strip";
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[2], 0.3f) << "the caller's colour comes back";
    glDisable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    fontDeinit();
    glTestExpectStateGivenBack();
}

}  // namespace
