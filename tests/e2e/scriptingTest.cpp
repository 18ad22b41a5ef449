#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>
#include <string>

#include "demoRun.h"
#include "glContext.h"
#include "logCapture.h"
#include "xInput.h"

namespace {

TEST(Scripting, MissingScriptLibraryIsReportedAndStartupGoesOn)
{
    DemoTree tree;
    tree.write("data/readme.txt", "no scripts here");
    DemoResult result = tree.run({"--noMenu"});
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string &log = result.output;
    std::string path = tree.path("data/js/engine.js");
    size_t missing = log.find("ERROR: Error in '" + path + "': TypeError: no sourcecode");
    size_t settings = log.find("ERROR: eval failed for 'Settings.processDemoScript();': ReferenceError");
    ASSERT_NE(missing, std::string::npos) << log;
    EXPECT_LT(missing, settings);
    // After the first error the library's trace printer is asked for once; missing too, it fails once.
    EXPECT_EQ(countOccurrences(log, "ERROR: eval failed for 'Utils.debugPrintStackTrace();'"), 1)
        << log;
}

// A demo of one script effect, 2 seconds long, under the bundled script library.
void writeOneEffectDemo(const DemoTree &tree, const std::string &effect)
{
    std::filesystem::create_directories(tree.path("data/js"));
    std::filesystem::copy_file(std::string(SOURCE_DIR) + "/data/js/engine.js", tree.path("data/js/engine.js"));
    tree.write("data/js/demo.js", "var Demo = {\n settings: function () { windowSetTitle('Broken harbor');"
                                  " setPlaylistLength('0:02'); },\n timeline: function () {\n"
                                  "  addPlayerEffect('effect', 'data/js/effects/effect.js');\n"
                                      "  addPlayerScene('', 'effect', 'effect', '0:00', '0:02');\n }\n};\n");
    tree.write("data/js/effects/effect.js", effect);
}

// A run-time error at a known line, every frame: the log names the file and line once and then
// counts the repeats; the caption keeps the demo's title and adds the flag after it.
TEST(Scripting, RunTimeErrorLeadsToItsLineOnceAndIsCounted)
{
    DemoTree tree;
    writeOneEffectDemo(tree, "// Draws nothing: line 5 names what does not exist.\nEffect.define({\n"
                             "    run: function (name) {\n        var ok = 1;\n        notDefined.draw();\n"
                             "    }\n});\n");
    tree.start({"--noMenu", "--resolution", "64x64"});
    ASSERT_TRUE(tree.waitForOutput("identifier 'notDefined' undefined")) << tree.output();
    // The caption takes the flag on the frame after the error.
    std::string caption;
    for (int i = 0; i < 100 && caption != "Broken harbor JS ERROR"; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(xWindowTitleAt(DEMO_WINDOW_X + 10, DEMO_WINDOW_Y + 10, &caption));
    }
    EXPECT_EQ(caption, "Broken harbor JS ERROR");
    EXPECT_EQ(tree.wait(30), 0);
    std::string log = tree.output();
    std::string file = tree.path("data/js/effects/effect.js");
    std::string error = "ERROR: eval failed for 'Effect.run(\"effect\")': " + file +
                        ":5: ReferenceError: identifier 'notDefined' undefined\n    at [anon] (" + file + ":5)\n";
    EXPECT_EQ(countOccurrences(log, error), 1) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: eval failed"), 1) << log;
    size_t counted = log.find("ERROR: repeated ");
    ASSERT_NE(counted, std::string::npos) << log;
    EXPECT_GT(std::stoi(log.substr(counted + 16)), 10) << "a frame's worth of repeats at least";
    EXPECT_LE(countOccurrences(log, "ERROR: repeated "), 2) << "at most every few seconds, and when it stops";
}

// A shader saved broken during a --tool run leaves the last picture that built on screen.
TEST(Scripting, BrokenShaderSavedInToolModeKeepsTheLastGoodPicture)
{
    DemoTree tree;
    tree.write("data/shaders/paint.fs", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n");
    writeOneEffectDemo(tree,
                       "Effect.define({\n    run: function (name) {\n        Draw.canvas(0, 1, 0, 1);\n"
                       "        activateShaderProgram('paint');\n        glRectf(0, 0, 1, 1);\n"
                       "        disableShaderProgram();\n    }\n});\n");
    // Open-ended, with the error text small on a large logical screen; the title stays the default.
    std::string demo = "var Demo = {\n settings: function () { setPlaylistLength('N/A'); setScreenDimensions(1280, 720); },\n"
                       " timeline: function () {\n  addShader('paint', 'data/shaders/paint.fs'); addShaderProgram('paint');\n"
                       "  addShaderToProgramByName('paint', 'paint');\n"
                       "  addPlayerEffect('effect', 'data/js/effects/effect.js');\n"
                       "  addPlayerScene('', 'effect', 'effect', '0:00', '9:00');\n }\n};\n";
    tree.write("data/js/demo.js", demo);
    tree.start({"--tool", "--noMenu", "--resolution", "64x64"});
    ASSERT_TRUE(tree.waitForOutput("Demo started.")) << tree.output();
    // NOTE: the 16:9 picture fills rows 14 to 49 of the square window; the error text shows at its top.
    uint32_t first = 0;
    for (int i = 0; i < 200 && first != rgba(255, 0, 0); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first = demoWindowPixel(32, 45);
    }
    ASSERT_EQ(first, rgba(255, 0, 0)) << tree.output();
    tree.write("data/shaders/paint.fs", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) }\n");
    struct stat info;
    stat(tree.path("data/shaders/paint.fs").c_str(), &info);
    struct utimbuf later = {info.st_mtime + 5, info.st_mtime + 5};
    utime(tree.path("data/shaders/paint.fs").c_str(), &later);
    ASSERT_TRUE(tree.waitForOutput("Shader program 'paint' keeps its last good version")) << tree.output();
    // The rebuild shows its loading bar first; a loaded machine may take a few frames to draw again.
    uint32_t pixel = 0;
    for (int i = 0; i < 50 && pixel != rgba(255, 0, 0); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pixel = demoWindowPixel(32, 45);
    }
    EXPECT_EQ(pixel, rgba(255, 0, 0)) << "the last good picture, not a grey quad\n" << tree.output();
    std::string caption;
    EXPECT_TRUE(xWindowTitleAt(DEMO_WINDOW_X + 10, DEMO_WINDOW_Y + 10, &caption));
    EXPECT_EQ(caption.rfind("Quiet Harbor GLSL ERROR - Time: ", 0), 0u) << caption;
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    EXPECT_EQ(tree.output().find("OpenGL Error"), std::string::npos) << tree.output();
}

// A demo whose only effect logs its calls; the length is open, so it runs until told to quit.
void writeLoggingDemo(const DemoTree &tree)
{
    tree.write("data/js/engine.js", R"(
var Utils = { debugPrintStackTrace: function () {} };
var Effect = {
    init: function (n) { evalFile("data/js/current.js"); debugPrint("init " + n + " " + version); },
    run: function (n) { if (!Effect.ran) { Effect.ran = true; debugPrint("run " + n + " " + version); } },
    deinit: function (n) { Effect.ran = false; debugPrint("deinit " + n); }
};
var Settings = {
    processDemoScript: function () { setPlaylistLength("N/A"); },
    processPlayer: function () {
        addPlayerEffect("pulse", "data/js/current.js");
        addPlayerScene("", "pulse", "pulse", "0:00", "9:00");
    }
};)");
    tree.write("data/js/current.js", "var version = 1;");
}

TEST(Scripting, ToolModeReloadsASavedEffectOnTheNextFrame)
{
    DemoTree tree;
    writeLoggingDemo(tree);
    tree.start({"--tool", "--noMenu", "--resolution", "64x64"});
    ASSERT_TRUE(tree.waitForOutput("run pulse 1")) << tree.output();
    tree.write("data/js/current.js", "var version = 2;");
    struct stat info;
    stat(tree.path("data/js/current.js").c_str(), &info);
    struct utimbuf later = {info.st_mtime + 5, info.st_mtime + 5};
    utime(tree.path("data/js/current.js").c_str(), &later);
    ASSERT_TRUE(tree.waitForOutput("run pulse 2")) << tree.output();
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    std::string log = tree.output();
    size_t modified = log.find("has been modified, effect will be refreshed");
    EXPECT_LT(log.find("run pulse 1"), modified);
    EXPECT_LT(modified, log.find("deinit pulse"));
    EXPECT_LT(log.find("deinit pulse"), log.find("init pulse 2"));
    EXPECT_EQ(countOccurrences(log, "Stop signal SIGTERM received: the engine ends"), 1) << log;
}

TEST(Scripting, BundledDemoPlaysToItsEnd)
{
    DemoTree tree;
    std::filesystem::copy(std::string(SOURCE_DIR) + "/data", tree.path("data"),
                          std::filesystem::copy_options::recursive);
    // The picture a second into the title scene, then a quit request.
    tree.start({"--noMenu", "--verbose", "--resolution", "320x180", "--changePosition", "0:02"});
    ASSERT_TRUE(tree.waitForOutput("Demo started."));
    // The first frame also draws the pages of text; a loaded machine may take a while over it.
    uint32_t sky = 0, moon = 0;
    for (int i = 0; i < 100 && (sky & 0xffffff00) == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sky = demoWindowPixel(160, 20);
    }
    // The moon rises over the first frames of the scene.
    for (int i = 0; i < 100 && (moon >> 24) <= 0xc0u; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        moon = demoWindowPixel(269, 96);
    }
    sky = demoWindowPixel(160, 20);
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(30), 0);
    std::string log = tree.output();
    EXPECT_EQ(countOccurrences(log, "ERROR:"), 0) << log;
    int skyRed = (int)(sky >> 24), skyBlue = (int)((sky >> 8) & 0xff);
    EXPECT_GT(skyBlue, 0x10) << "a night-blue sky, not black: " << std::hex << sky;
    EXPECT_GT(skyBlue, skyRed + 8) << "a night-blue sky: " << std::hex << sky;
    EXPECT_GT(moon >> 24, 0xc0u) << "the rising moon shines: " << std::hex << moon;
    // The last scenes, from the lighthouse's beams through the fireworks to the credits, played to
    // the end of the demo.
    tree.start({"--noMenu", "--verbose", "--resolution", "320x180", "--changePosition", "0:36"});
    EXPECT_EQ(tree.wait(60), 0);
    log = tree.output();
    EXPECT_EQ(countOccurrences(log, "ERROR:"), 0) << log;
    EXPECT_NE(log.find("Demo ended, deinitialization started."), std::string::npos);
    // The run names its slowest whole second, one of those it played.
    std::smatch slowest;
    ASSERT_TRUE(std::regex_search(log, slowest, std::regex("Slowest second: ([0-9]+):([0-9]{2}), [0-9]+ frames")))
        << log;
    int second = 60 * std::stoi(slowest[1]) + std::stoi(slowest[2]);
    EXPECT_GE(second, 36);
    EXPECT_LT(second, 64);
}

}  // namespace
