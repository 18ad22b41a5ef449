/*
 * Feeds made-up SDL events to the input reader and checks what they do to the clock, the loop and
 * the state that the editors read. Events wait in SDL's queue until inputPollEvents takes them, so
 * a test pushes first, polls next and then looks. The clock is paused at a known demo time, which
 * makes seeking and debouncing exact.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/player/player.h"
#include "system/timer/loop.h"
#include "system/timer/timer.h"
#include "system/ui/input/inputSdl.h"

namespace {

class InputTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        drainWindowEvents();
    }
    static void key(Uint8 type, SDLKey sym)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = sym;
        SDL_PushEvent(&event);
    }
    static void press(SDLKey sym)
    {
        key(SDL_KEYDOWN, sym);
        key(SDL_KEYUP, sym);
    }
    // Pauses the clock at a demo time, so that the test controls it.
    static void pausedAt(float seconds)
    {
        timerInit(-1);
        timerPause();
        timerSetTime(seconds);
    }
};

TEST_F(InputTest, EscapeQuitsOnceAndForAll)
{
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    logCaptureStart();
    EXPECT_EQ(inputPollEvents(), 1);
    // The second poll answers 1 again without taking this Tab from the queue, which is what the
    // SDL_PollEvent below finds.
    key(SDL_KEYDOWN, SDLK_TAB);
    EXPECT_EQ(inputPollEvents(), 1);
    EXPECT_EQ(countOccurrences(logCaptureStop(), "User requested exit."), 1);
    SDL_Event left;
    EXPECT_EQ(SDL_PollEvent(&left), 1) << "later events stay queued";
}

TEST_F(InputTest, WindowCloseQuits)
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    EXPECT_EQ(inputPollEvents(), 1);
}

TEST_F(InputTest, ToolKeysSeekPauseAndRefresh)
{
    setToolMode(1);
    pausedAt(0.4f);
    // Ctrl goes down without a release and stays held over the polls that follow, until its key-up
    // further below.
    key(SDL_KEYDOWN, SDLK_LCTRL);
    press(SDLK_1);
    EXPECT_EQ(inputPollEvents(), 0);
    // Key 1 goes back one second and stops at the start: 0.4 - 1 gives 0, not -0.6.
    EXPECT_FLOAT_EQ(timerGetTime(), 0.0f);
    EXPECT_EQ(inputGetState()->splineEditorPickRadius, 4);
    press(SDLK_2);
    press(SDLK_2);
    inputPollEvents();
    EXPECT_FLOAT_EQ(timerGetTime(), 2.0f);
    press(SDLK_HOME);
    inputPollEvents();
    EXPECT_FLOAT_EQ(timerGetTime(), 0.0f);
    press(SDLK_3);
    inputPollEvents();
    EXPECT_FALSE(timerIsPaused());
    key(SDL_KEYUP, SDLK_LCTRL);
    press(SDLK_2);
    inputPollEvents();
    // Without Ctrl the same key 2 no longer seeks but sets the pick radius.
    EXPECT_EQ(inputGetState()->splineEditorPickRadius, 8);
}

TEST_F(InputTest, ToolKeysSetAndClearTheLoop)
{
    setToolMode(1);
    pausedAt(3.0f);
    key(SDL_KEYDOWN, SDLK_LCTRL);
    // The three keys act in order within one poll: 7 starts the loop at 3.0, 2 seeks to 4.0 and 8
    // ends the loop there.
    press(SDLK_7);
    press(SDLK_2);
    press(SDLK_8);
    inputPollEvents();
    float start = 0, end = 0;
    ASSERT_EQ(loopGetRange(&start, &end), 1);
    EXPECT_FLOAT_EQ(start, 3.0f);
    EXPECT_FLOAT_EQ(end, 4.0f);
    EXPECT_STREQ(loopCaption(), " Loop: 0:03.000-0:04.000");
    logCaptureStart();
    // Two steps back lead from 4.0 to 2.0, which is before the loop start at 3.0; the refused end
    // leaves the old range in force.
    press(SDLK_1);
    press(SDLK_1);
    press(SDLK_8);  // an end before the start is refused
    inputPollEvents();
    EXPECT_EQ(countOccurrences(logCaptureStop(), "ERROR: Loop end 2.000 refused: not after the loop start 3.000"), 1);
    EXPECT_EQ(loopGetRange(&start, &end), 1);
    EXPECT_FLOAT_EQ(end, 4.0f);
    press(SDLK_9);
    inputPollEvents();
    EXPECT_EQ(loopGetRange(&start, &end), 0);
    EXPECT_STREQ(loopCaption(), "");
}

TEST_F(InputTest, WithoutToolModeOnlyEditorFlagsChange)
{
    pausedAt(5.0f);
    key(SDL_KEYDOWN, SDLK_LCTRL);
    press(SDLK_1);
    press(SDLK_TAB);
    press(SDLK_PAGEUP);
    inputPollEvents();
    EXPECT_FLOAT_EQ(timerGetTime(), 5.0f);
    EXPECT_EQ(inputGetState()->logOverlayShown, 0);
    EXPECT_EQ(inputGetState()->splineEditorPickRadius, 4);
    // Page Up works outside tool mode too and takes the width from 3 to 4.
    EXPECT_EQ(inputGetState()->splineEditorLineWidth, 4);
    EXPECT_EQ(inputGetState()->ctrlHeld, 1);
}

TEST_F(InputTest, DebouncedKeysFireOncePerPause)
{
    pausedAt(1.0f);
    press(SDLK_z);
    press(SDLK_z);
    inputPollEvents();
    // The second tap of the same poll neither fires again nor clears the first.
    EXPECT_EQ(inputGetState()->zPressed, 1);
    press(SDLK_z);
    inputPollEvents();
    EXPECT_EQ(inputGetState()->zPressed, 0);
    // Debouncing goes by demo time, so the key stays silent until the paused clock is moved, here
    // by half a second.
    timerSetTime(1.5f);
    press(SDLK_z);
    inputPollEvents();
    EXPECT_EQ(inputGetState()->zPressed, 1);
}

}  // namespace
