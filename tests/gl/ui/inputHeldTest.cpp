// What scripts read of the keyboard and the mouse: what is held at this moment, in tool mode only
// and not while the track editor has them; reads outside tool mode and unknown key names say so once.
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "glContext.h"
#include "logCapture.h"
#include "scriptEval.h"
#include "system/debug/engineState.h"
#include "system/javascript/bindings/ui.h"
#include "system/player/trackEditor.h"
#include "system/ui/input/inputSdl.h"
#include "xInput.h"

namespace {

const char KEYS[] = "[inputIsKeyDown('up'), inputIsKeyDown('down'), inputIsKeyDown('k'), inputIsKeyDown('shift')].join()";
const char MOUSE[] = "var m = inputGetMouse(); [m.x, m.y, m.left, m.middle, m.right].join()";

class InputHeldTest : public GlTest {
protected:
    duk_context *ctx = nullptr;

    void SetUp() override
    {
        GlTest::SetUp();
        drainWindowEvents();
        ctx = duk_create_heap_default();
        ASSERT_NE(ctx, nullptr);
        duk_push_global_object(ctx);
        bindingsInputRegister(ctx);
        duk_pop(ctx);
    }
    void TearDown() override { duk_destroy_heap(ctx); }

    std::string run(const std::string &code) { return scriptEval(ctx, code); }

    // Reads the events sent to the window so far, as the engine does each frame.
    static void pump()
    {
        SDL_Delay(50);
        inputPollEvents();
    }
};

TEST_F(InputHeldTest, ToolModeSeesWhatIsHeldUntilItIsReleasedButNotWhileTheTrackEditorIsShown)
{
    engineSetToolMode(1);
    ASSERT_TRUE(xSendKeyToOwnWindow("Up", true));
    ASSERT_TRUE(xSendKeyToOwnWindow("k", true));
    ASSERT_TRUE(xSendKeyToOwnWindow("Shift_R", true));
    ASSERT_TRUE(xSendMotionToOwnWindow(20, 30));
    ASSERT_TRUE(xSendButtonToOwnWindow(20, 30, true));
    engineTakeRedraw();
    pump();
    EXPECT_EQ(run(KEYS), "1,0,1,1") << "either shift key is shift";
    EXPECT_EQ(run(MOUSE), "20,30,1,0,0");
    EXPECT_EQ(engineTakeRedraw(), 1) << "a paused frame is drawn again while a key is held";

    trackEditorToggle();
    EXPECT_EQ(run(KEYS), "0,0,0,0") << "the shown track editor has the keyboard";
    EXPECT_EQ(run(MOUSE), "0,0,0,0,0");
    trackEditorToggle();

    ASSERT_TRUE(xSendKeyToOwnWindow("Up", false));
    ASSERT_TRUE(xSendKeyToOwnWindow("Shift_R", false));
    ASSERT_TRUE(xSendButtonToOwnWindow(20, 30, false));
    pump();
    EXPECT_EQ(run(KEYS), "0,0,1,0");
    EXPECT_EQ(run(MOUSE), "20,30,0,0,0");
    ASSERT_TRUE(xSendKeyToOwnWindow("k", false));
    pump();
    engineTakeRedraw();
    pump();
    EXPECT_EQ(engineTakeRedraw(), 0) << "with nothing held, no frame is asked for";
}

TEST_F(InputHeldTest, OutsideToolModeNothingIsReadAndUnknownNamesAreRefusedWithOneLineEach)
{
    logCaptureStart();
    ASSERT_TRUE(xSendKeyToOwnWindow("Up", true));
    pump();
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_EQ(run(KEYS), "0,0,0,0") << "a released demo's frame depends on its time only";
        EXPECT_EQ(run(MOUSE), "0,0,0,0,0");
        EXPECT_EQ(run("inputIsKeyDown('F13') + inputIsKeyDown('') + inputIsKeyDown('F13')"), "0");
    }
    ASSERT_TRUE(xSendKeyToOwnWindow("Up", false));
    pump();
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ignored: the keyboard and the mouse are read in tool mode only"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "no key is named 'F13'"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "no key is named ''"), 1) << log;
    logCaptureStart();
    run("inputIsKeyDown(3)");
    log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "inputIsKeyDown: argument 1 '3' is not a string, call ignored"), 1) << log;
}

}  // namespace
