#include <signal.h>
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

#include "demoRun.h"
#include "logCapture.h"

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
    size_t trace = log.find("ERROR: eval failed for 'Utils.debugPrintStackTrace();': ReferenceError");
    ASSERT_NE(missing, std::string::npos) << log;
    EXPECT_LT(missing, trace) << "the first error asks for the stack trace at once";
    EXPECT_LT(trace, settings);
    EXPECT_EQ(countOccurrences(log, "Utils.debugPrintStackTrace();"), 1) << "one stack trace request per run";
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
    EXPECT_NE(log.find("User requested exit."), std::string::npos);
}

TEST(Scripting, BundledDemoPlaysToItsEnd)
{
    DemoTree tree;
    std::filesystem::copy(std::string(SOURCE_DIR) + "/data", tree.path("data"),
                          std::filesystem::copy_options::recursive);
    // The picture a second into the harbour scene, then a quit request.
    tree.start({"--noMenu", "--verbose", "--resolution", "320x180", "--changePosition", "0:02"});
    ASSERT_TRUE(tree.waitForOutput("Demo started."));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    uint32_t sky = demoWindowPixel(160, 20), sun = demoWindowPixel(160, 97);
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(30), 0);
    std::string log = tree.output();
    EXPECT_EQ(countOccurrences(log, "ERROR:"), 0) << log;
    EXPECT_GT(sky & 0x0000ff00, 0x2000u) << "a night-blue sky, not black: " << std::hex << sky;
    EXPECT_GT(sun >> 24, 0x80u) << "the setting sun glows: " << std::hex << sun;
    // The last seconds, played to the end of the demo.
    tree.start({"--noMenu", "--verbose", "--resolution", "320x180", "--changePosition", "0:32"});
    EXPECT_EQ(tree.wait(60), 0);
    log = tree.output();
    EXPECT_EQ(countOccurrences(log, "ERROR:"), 0) << log;
    EXPECT_NE(log.find("Demo ended, deinitialization started."), std::string::npos);
}

}  // namespace
