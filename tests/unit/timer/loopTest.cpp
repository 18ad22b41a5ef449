/*
 * Checks the passage that plays in a loop: reading its range from text, and moving the clock and
 * the music back when the end is reached. The tests set the clock to a fixed time and call
 * loopUpdate once per simulated frame, so no real time has to pass. The fixture resets the engine
 * modules before it starts the timer, because the loop range and the clock are shared state.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "system/audio/sound.h"
#include "system/timer/loop.h"
#include "system/timer/timer.h"

namespace {

class LoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        resetEngineModules(1);
        timerInit(TIME_NONE);
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(LoopTest, RangeTextsFromTheCommandLine)
{
    // A range is two times joined by a colon, and its end must come after its start; equal times
    // are refused as well.
    struct Case {
        const char *text;
        int accepted;
        float start, end;
    } cases[] = {
        {"0:10:0:20", 1, 10, 20},       {"0:01.5:0:02.25", 1, 1.5f, 2.25f}, {"#1:00:#1:30", 1, 60, 90},
        {"0:20:0:10", 0, 0, 0},         {"0:10:0:10", 0, 0, 0},             {"0:10", 0, 0, 0},
        {"0:10-0:20", 0, 0, 0},         {"0:1x:0:20", 0, 0, 0},             {"", 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Without this, a refused text could still find the range of the case before it.
        loopReset();
        logCaptureStart();
        EXPECT_EQ(loopSetRange(c.text), c.accepted) << c.text;
        std::string log = logCaptureStop();
        float start = 0, end = 0;
        EXPECT_EQ(loopGetRange(&start, &end), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(start, c.start) << c.text;
            EXPECT_FLOAT_EQ(end, c.end) << c.text;
        } else {
            EXPECT_EQ(countOccurrences(log, "ERROR: Invalid loop '" + std::string(c.text) + "'"), 1) << log;
        }
    }
}

TEST_F(LoopTest, JumpsBackAtTheEndWithTheMusicFollowing)
{
    ASSERT_EQ(loopSetRange("0:01:0:02"), 1);
    timerSetFixedTime(5.0f);  // a start outside the passage goes into it on the first frame
    loopUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 1.0f);
    EXPECT_FLOAT_EQ(soundGetSongCurrentPlayTime(), 1.0f);
    timerSetFixedTime(1.5f);
    loopUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 1.5f) << "inside the passage nothing jumps";
    // A time equal to the end already counts as reached.
    timerSetFixedTime(2.0f);
    // The music is moved to the end too, so that its return to 1.0 can be seen.
    soundSetPosition(2.0f);
    logCaptureStart();
    loopUpdate();
    EXPECT_EQ(countOccurrences(logCaptureStop(), "Loop end reached at 2.000 seconds, back to 1.000."), 1);
    EXPECT_FLOAT_EQ(timerGetTime(), 1.0f);
    EXPECT_FLOAT_EQ(soundGetSongCurrentPlayTime(), 1.0f);
    timerSetFixedTime(0.5f);
    loopUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 0.5f) << "a seek before the passage plays into it";
}

TEST_F(LoopTest, PausedClockStaysPastTheEnd)
{
    loopSetStart(1.0f);
    loopSetEnd(2.0f);
    timerSetFixedTime(3.0f);
    timerPause();
    loopUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 3.0f);
    // The same call pauses and resumes. On the first frame after resuming, the jump that was held
    // back takes place.
    timerPause();
    loopUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 1.0f);
}

}  // namespace
