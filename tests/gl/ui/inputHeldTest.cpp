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
#include "system/ui/input/inputHeld.h"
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

    // Reads the window's events, as the engine does each frame, until the script's answer to code is
    // expected (at most 2 s); returns the last answer.
    std::string readUntil(const std::string &code, const std::string &expected)
    {
        std::string answer;
        for (int i = 0; i < 400 && (answer = (inputPollEvents(), run(code))) != expected; i++) {
            SDL_Delay(5);
        }
        return answer;
    }
    // Reads the window's events until the event reader holds the key of a name as down (or up).
    static bool readUntilHeld(const char *name, int down)
    {
        for (int i = 0; i < 400; i++) {
            inputPollEvents();
            if (inputHeldKey(inputHeldKeyCode(name)) == down) {
                return true;
            }
            SDL_Delay(5);
        }
        return false;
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
    EXPECT_EQ(readUntil(KEYS, "1,0,1,1"), "1,0,1,1") << "either shift key is shift";
    EXPECT_EQ(readUntil(MOUSE, "20,30,1,0,0"), "20,30,1,0,0");
    EXPECT_EQ(engineTakeRedraw(), 1) << "a paused frame is drawn again while a key is held";

    trackEditorToggle();
    EXPECT_EQ(run(KEYS), "0,0,0,0") << "the shown track editor has the keyboard";
    EXPECT_EQ(run(MOUSE), "0,0,0,0,0");
    trackEditorToggle();

    ASSERT_TRUE(xSendKeyToOwnWindow("Up", false));
    ASSERT_TRUE(xSendKeyToOwnWindow("Shift_R", false));
    ASSERT_TRUE(xSendButtonToOwnWindow(20, 30, false));
    EXPECT_EQ(readUntil(KEYS, "0,0,1,0"), "0,0,1,0");
    EXPECT_EQ(readUntil(MOUSE, "20,30,0,0,0"), "20,30,0,0,0");
    ASSERT_TRUE(xSendKeyToOwnWindow("k", false));
    ASSERT_TRUE(readUntilHeld("k", 0));
    engineTakeRedraw();
    inputPollEvents();
    EXPECT_EQ(engineTakeRedraw(), 0) << "with nothing held, no frame is asked for";
}

TEST_F(InputHeldTest, OutsideToolModeNothingIsReadAndUnknownNamesAreRefusedWithOneLineEach)
{
    logCaptureStart();
    ASSERT_TRUE(xSendKeyToOwnWindow("Up", true));
    ASSERT_TRUE(readUntilHeld("up", 1));
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_EQ(run(KEYS), "0,0,0,0") << "a released demo's frame depends on its time only";
        EXPECT_EQ(run(MOUSE), "0,0,0,0,0");
        EXPECT_EQ(run("inputIsKeyDown('F13') + inputIsKeyDown('') + inputIsKeyDown('F13')"), "0");
    }
    ASSERT_TRUE(xSendKeyToOwnWindow("Up", false));
    ASSERT_TRUE(readUntilHeld("up", 0));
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
