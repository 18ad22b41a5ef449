/*
 * Checks the clock of the engine together with the conversion between seconds and time texts. The
 * clock tests go through timerInit, seeks and timerPause, which switches between paused and
 * running. Most of them pause first so that real time cannot change the result; those that let it
 * run compare with a tolerance of 0.05 seconds. End, tempo and beat are all read from the current
 * time, so a seek is enough to test them.
 */
#include <cmath>
#include <string>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "system/timer/timer.h"

namespace {

class TimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        resetEngineModules(1);
    }
    void TearDown() override { SDL_Quit(); }
};

TEST_F(TimerTest, ConvertTimeToSeconds)
{
    // A number without a colon is minutes, so "12" gives 720, and in "90.5" the part after the
    // point adds nothing. The result -1 stands for no time at all and -2 for a malformed one.
    // Letters after the fraction are passed over, as in "0:00.25s", unless they form an exponent.
    struct Case {
        const char *text;
        float seconds;
    } cases[] = {
        {"1:30", 90},     {"0:05.25", 5.25f}, {"#2:00", 120},   {"12", 720},     {"90.5", 5400},
        {"1:234", -2},    {"#0:01.5", 1.5f},  {"0:01,5", -2},   {nullptr, -1},   {"N/A", -1},
        {"", 0},          {"0:00", 0},        {"999999999:59", 59999999999.0f},
        {"0:00.5e300", -2}, {"0:00.inf", 0},
        // A minus sign makes the whole time negative; an exponent is no part of a fraction.
        {"-0:00.9", -0.9f}, {"-0:30", -30},     {"-1:30", -90},   {"#-0:01.5", -1.5f}, {" -0:00.5", -0.5f},
        {"-2", -120},       {"0:00.5e3", -2},   {"0:00.5E3", -2}, {"0:01.e1", -2},     {"-0:00.5e3", -2},
        {"0:00.25s", 0.25f},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(convertTimeToSeconds(c.text), c.seconds) << (c.text ? c.text : "null");
    }
}

TEST_F(TimerTest, MalformedTimeLogsOneLine)
{
    logCaptureStart();
    convertTimeToSeconds("0:01,5");
    std::string out = logCaptureStop();
    EXPECT_EQ(countOccurrences(out, "\n"), 2);
    EXPECT_NE(out.find("Function convertTimeToSeconds(%s) failed: time \"0:01,5\" is not in format %d:%d.%d"),
              std::string::npos);
}

TEST_F(TimerTest, TimeStrings)
{
    char text[TIME_STRING_SIZE];
    // 61.25 seconds are 1 minute and 1.25 seconds, written with two digits for the seconds and
    // three decimals.
    convertSecondsToTime(text, 61.25f);
    EXPECT_STREQ(text, "1:01.250");
    convertSecondsToAbsoluteTime(text, 125.5f);
    EXPECT_STREQ(text, "#2:05.500");
    // Stops the clock so that the move alone decides the text.
    timerPause();
    timerMoveTime(61.25f);
    timerSetTimeString(text);
    EXPECT_STREQ(text, "1:01.250");
}

TEST_F(TimerTest, SeekBeforeStartLandsOnZero)
{
    timerInit(-1);
    timerPause();
    timerMoveTime(3.0f);
    // 3 - 10 would be -7; the clock stops at zero instead.
    timerMoveTime(-10.0f);
    EXPECT_FLOAT_EQ(timerGetTime(), 0.0f);
}

TEST_F(TimerTest, SeekToATimeLandsExactlyOnIt)
{
    timerInit(-1);
    timerPause();
    // From each start, a seek to each target: target - start added back to start misses some by a step.
    for (float start : {0.1f, 0.7f, 3.3f, 1234.567f}) {
        for (float target : {38.7f, 0.3f, 17.02f, 599.99f, 1e-7f}) {
            timerSetTime(start);
            timerSetTime(target);
            // Compared for equality because the seek must store the target itself, not a sum that
            // is rounded.
            EXPECT_EQ(timerGetTime(), target) << start << " to " << target;
        }
    }
    timerSetFixedTime(0.1f);
    timerSetTime(38.7f);
    EXPECT_EQ(timerGetTime(), 38.7f) << "a capture's clock too";
}

TEST_F(TimerTest, SeeksWhilePausedMoveTheShownTimeAndResumeThere)
{
    timerInit(-1);
    timerPause();
    timerMoveTime(12.0f);
    timerMoveTime(1.0f);
    timerMoveTime(1.0f);
    // Each move adds to the time already moved while paused: 12 + 1 + 1.
    EXPECT_FLOAT_EQ(timerGetTime(), 14.0f);
    // A real wait, far above the tolerance used after resuming, to show that paused time is not
    // added.
    SDL_Delay(300);
    timerUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 14.0f);
    timerPause();
    EXPECT_FALSE(timerIsPaused());
    EXPECT_NEAR(timerGetTime(), 14.0f, 0.05f);
}

TEST_F(TimerTest, PauseKeepsTimeAcrossTheWait)
{
    timerInit(-1);
    SDL_Delay(200);
    timerUpdate();
    float pausedAt = timerGetTime();
    timerPause();
    // If the pause were counted, the time would be 0.4 seconds ahead, eight times the tolerance.
    SDL_Delay(400);
    timerPause();
    EXPECT_NEAR(timerGetTime(), pausedAt, 0.05f);
}

TEST_F(TimerTest, EndTime)
{
    // An end of 0 is reached at once, while -1 below means that there is no end.
    timerInit(0);
    timerUpdate();
    EXPECT_TRUE(timerIsEnded());
    timerPause();
    timerInit(-1);
    timerSetTime(100000.0f);
    EXPECT_FALSE(timerIsEnded());
    timerInit(5);
    timerSetTime(4.9f);
    EXPECT_FALSE(timerIsEnded());
    // The end itself counts as reached.
    timerSetTime(5.0f);
    EXPECT_TRUE(timerIsEnded());
}

TEST_F(TimerTest, TempoAndBeat)
{
    EXPECT_DOUBLE_EQ(timerGetBeatsPerMinute(), 120.0);
    timerPause();
    timerMoveTime(30.0f);
    // 30 seconds at 120 beats a minute are 60 beats. After the tempo change the beat is worked out
    // anew from the same time: 30 * 90 / 60 = 45.
    EXPECT_DOUBLE_EQ(timerGetCurrentBeat(), 60.0);
    timerSetBeatsPerMinute(90.0);
    EXPECT_DOUBLE_EQ(timerGetCurrentBeat(), 45.0);
}

TEST_F(TimerTest, CounterLogsDuration)
{
    logCaptureStart();
    TimerCounter *counter = timerCounterStart("loading");
    double seconds = timerCounterEnd(counter);
    std::string out = logCaptureStop();
    EXPECT_GE(seconds, 0.0);
    EXPECT_NE(out.find("'loading' duration: 0.0"), std::string::npos);
}

TEST_F(TimerTest, NonFiniteSeekIsRefused)
{
    timerPause();
    timerMoveTime(2.0f);
    logCaptureStart();
    timerMoveTime(NAN);
    timerMoveTime(INFINITY);
    std::string out = logCaptureStop();
    // One accepted NAN would stay in every later sum, so the time must still be the 2.0 from
    // before.
    EXPECT_FLOAT_EQ(timerGetTime(), 2.0f);
    EXPECT_EQ(countOccurrences(out, "ERROR: Seek by"), 2);
}

}  // namespace
