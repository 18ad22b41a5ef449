#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glContext.h"
#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/debug/debug.h"
#include "system/player/player.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

namespace {

constexpr uint32_t GREEN = rgba(0, 255, 0);
constexpr uint32_t BLUE = rgba(0, 0, 255);
constexpr uint32_t RED = rgba(255, 0, 0);

// The caption without the time and frame rate that verbose mode adds after " - ".
std::string captionHead()
{
    std::string caption = windowGetCaption();
    return caption.substr(0, caption.find(" - "));
}

// How often a message came: its printed lines plus the repeats its count lines report.
int timesLogged(const std::string &log, const std::string &message)
{
    int times = countOccurrences(log, "ERROR: " + message);
    std::string counted = "ERROR: repeated ";
    for (size_t at = log.find(counted); at != std::string::npos; at = log.find(counted, at + 1)) {
        size_t end = log.find(" times: ", at);
        if (end != std::string::npos && log.compare(end + 8, message.size(), message) == 0) {
            times += std::stoi(log.substr(at + counted.size(), end - at - counted.size()));
        }
    }
    return times;
}

// Returns 1 when a row near the top of the window holds anything but black (the error text).
bool textAtTheTop()
{
    std::vector<uint8_t> pixels = glTestReadPixels(64, 64);
    for (size_t i = 56 * 64 * 4; i < pixels.size(); i += 4) {
        if (pixels[i] || pixels[i + 1] || pixels[i + 2]) {
            return true;
        }
    }
    return false;
}

// An effect file that fills the screen with one colour; extra goes into its init.
std::string paintEffect(const char *color, const char *extraInit = "")
{
    return std::string("Effect.define({\n init: function (n) {\n  ") + extraInit +
           "\n },\n run: function (n) {\n  Draw.canvas(0, 1, 0, 1);\n  glColor3f(" + color +
           ");\n  glRectf(0, 0, 1, 1);\n }\n});\n";
}

// A tool-mode demo with one script effect, reloaded by saving its file again.
class ReloadTest : public testing::Test {
protected:
    ScriptedDemo demo;
    void SetUp() override { setToolMode(1); }
    void start(const std::string &effect)
    {
        demo.write("data/js/effects/paint.js", effect);
        // NOTE: a logical screen larger than the test window makes the error text small beside the picture.
        demo.writeDemo("windowSetTitle('Harbor'); setScreenDimensions(1280, 720);", R"(
            addPlayerEffect("paint", "data/js/effects/paint.js");
            addPlayerScene("", "paint", "paint", "0:00", "0:30");)");
        demo.start();
        windowSetTitle("Harbor");
    }
    // Saves the effect file anew (a later modification time each time) and draws a frame; returns the log.
    std::string save(const std::string &effect)
    {
        demo.write("data/js/effects/paint.js", effect);
        demo.touchLater("data/js/effects/paint.js", ++saves * 10);
        demo.watchFiles();
        logCaptureStart();
        demo.frameAt(2.0f + saves);
        return logCaptureStop();
    }
    int saves = 0;
};

// A reload whose file does not compile, or whose Effect.init throws, leaves the last good version
// drawing, flags the caption after the title and shows the error over the top of the picture; a
// reload without error takes the flag and the error away.
TEST_F(ReloadTest, FailedReloadKeepsTheLastGoodVersion)
{
    start(paintEffect("0, 1, 0"));
    demo.frameAt(1.0f);
    ASSERT_EQ(glTestPixel(32, 2), GREEN);
    struct Step {
        std::string effect;
        uint32_t bottom;      // the picture under the error text
        const char *caption;  // the caption after the frame
        const char *logged;   // a line the reload logs
    } steps[] = {
        {"Effect.define({\n run: function (n) { var = 1; }\n});\n", GREEN, "Harbor JS ERROR",
         "paint.js:2: SyntaxError"},
        {paintEffect("0, 0, 1", "var t = 1;\n  missing();"), GREEN, "Harbor JS ERROR",
         "paint.js:4: ReferenceError: identifier 'missing' undefined"},
        {paintEffect("0, 0, 1"), BLUE, "Harbor", "Initializing effect 'paint'"},
        {paintEffect("1, 0, 0", "null.x;"), BLUE, "Harbor JS ERROR",
         "keeps running its last good version until"},
    };
    for (const Step &step : steps) {
        std::string log = save(step.effect);
        EXPECT_NE(log.find(step.logged), std::string::npos) << step.logged << "\n" << log;
        EXPECT_EQ(glTestPixel(32, 2), step.bottom) << step.logged;
        EXPECT_EQ(captionHead(), step.caption) << step.logged;
        bool errorShown = std::string(step.caption) != "Harbor";
        EXPECT_EQ(glTestPixel(32, 62) != step.bottom, errorShown) << "the error text over the top: " << step.logged;
    }
}

// An effect that never loaded without error is not run in tool mode: its place shows the error, the
// log holds it once, and the first good save brings the effect in.
TEST_F(ReloadTest, BrokenFirstLoadShowsTheErrorUntilFixed)
{
    logCaptureStart();
    start(paintEffect("0, 1, 0", "missing();"));
    for (int i = 0; i < 5; i++) {
        demo.frameAt(1.0f + i * 0.1f);
    }
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: eval failed for 'Effect.init(\"paint\")'"), 1) << log;
    EXPECT_EQ(countOccurrences(log, "Effect.run"), 0) << "not run without a good version";
    EXPECT_EQ(captionHead(), "Harbor JS ERROR");
    EXPECT_EQ(glTestPixel(32, 2), rgba(0, 0, 0)) << "the clear colour under the error text";
    EXPECT_TRUE(textAtTheTop()) << "the error text";
    save(paintEffect("0, 1, 0"));
    EXPECT_EQ(glTestPixel(32, 2), GREEN);
    EXPECT_EQ(glTestPixel(32, 62), GREEN);
    EXPECT_EQ(captionHead(), "Harbor");
}

// A run-time error every frame is logged once with its line and counted, the caption keeps the title.
TEST_F(ReloadTest, RepeatedRunErrorIsLoggedOnceThenCounted)
{
    start("Effect.define({\n run: function (n) {\n  var x = 1;\n  x.y.z = 2;\n }\n});\n");
    logCaptureStart();
    for (int i = 0; i < 20; i++) {
        demo.frameAt(1.0f + i * 0.05f);
    }
    debugFlushRepeats();
    std::string log = logCaptureStop();
    std::string file = demo.path("data/js/effects/paint.js");
    std::string message = "eval failed for 'Effect.run(\"paint\")': " + file + ":4: TypeError";
    // NOTE: a frame that took more than a second (a loaded machine) counts and prints it again.
    int printed = countOccurrences(log, "ERROR: " + message);
    EXPECT_GE(printed, 1) << log;
    EXPECT_LE(printed, 5) << log;
    EXPECT_EQ(timesLogged(log, message), 20) << log;
    EXPECT_EQ(captionHead(), "Harbor JS ERROR");
}

// A shader effect: a program that paints red, rebuilt by a refresh when its file is saved.
class ShaderReloadTest : public testing::Test {
protected:
    ScriptedDemo demo;
    void SetUp() override { setToolMode(1); }
    void start(const std::string &fragment)
    {
        demo.write("data/shaders/paint.fs", fragment);
        demo.write("data/js/effects/shaded.js", R"(Effect.define({
            run: function (n) {
                Draw.canvas(0, 1, 0, 1);
                glColor3f(0, 0, 1);
                activateShaderProgram("paint");
                glRectf(0, 0, 1, 1);
                disableShaderProgram();
            }
        });)");
        // NOTE: a logical screen larger than the test window makes the error text small beside the picture.
        demo.writeDemo("windowSetTitle('Harbor'); setScreenDimensions(1280, 720);", R"(
            addShader("paint", "data/shaders/paint.fs");
            addShaderProgram("paint");
            addShaderToProgramByName("paint", "paint");
            addPlayerEffect("shaded", "data/js/effects/shaded.js");
            addPlayerScene("", "shaded", "shaded", "0:00", "0:30");)");
        demo.start();
        windowSetTitle("Harbor");
    }
    // Saves the shader anew and draws the frames that notice it, rebuild the demo and show it.
    std::string save(const std::string &fragment)
    {
        demo.write("data/shaders/paint.fs", fragment);
        demo.touchLater("data/shaders/paint.fs", ++saves * 10);
        logCaptureStart();
        demo.watchFiles();
        demo.frameAt(2.0f);
        demo.frameAt(2.5f);
        return logCaptureStop();
    }
    int saves = 0;
};

const char RED_SHADER[] = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
const char GREEN_SHADER[] = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
const char BROKEN_SHADER[] = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0) }\n";

// A shader saved broken leaves the last program that built drawing; the caption flags GLSL ERROR
// after the title until the shader builds again.
TEST_F(ShaderReloadTest, BrokenShaderKeepsTheLastGoodProgram)
{
    start(RED_SHADER);
    demo.frameAt(1.0f);
    ASSERT_EQ(glTestPixel(32, 2), RED);
    std::string log = save(BROKEN_SHADER);
    EXPECT_NE(log.find("Failed to successfully compile shader 'paint/"), std::string::npos) << log;
    EXPECT_NE(log.find("Shader program 'paint' keeps its last good version"), std::string::npos) << log;
    EXPECT_EQ(log.find("OpenGL Error"), std::string::npos) << log;
    EXPECT_EQ(glTestPixel(32, 2), RED) << "the last good picture, not a grey or black quad";
    EXPECT_EQ(captionHead(), "Harbor GLSL ERROR");
    save(GREEN_SHADER);
    EXPECT_EQ(glTestPixel(32, 2), GREEN);
    EXPECT_EQ(captionHead(), "Harbor");
}

// A program that never built draws without a program, and says so once instead of an OpenGL error
// every frame.
TEST_F(ShaderReloadTest, ProgramThatNeverBuiltDrawsWithoutOne)
{
    logCaptureStart();
    start(BROKEN_SHADER);
    for (int i = 0; i < 5; i++) {
        demo.frameAt(1.0f + i * 0.1f);
    }
    debugFlushRepeats();
    std::string log = logCaptureStop();
    std::string message = "Shader program 'paint' did not build: drawing without a program";
    EXPECT_LE(countOccurrences(log, "ERROR: " + message), 2) << log;
    EXPECT_EQ(timesLogged(log, message), 5) << log;
    EXPECT_EQ(log.find("OpenGL Error"), std::string::npos) << log;
    EXPECT_EQ(glTestPixel(32, 2), BLUE) << "the fixed-function colour";
    EXPECT_EQ(captionHead(), "Harbor GLSL ERROR");
}

}  // namespace
