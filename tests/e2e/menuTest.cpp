/*
 * Runs the program on a small generated script library and plays the viewer from outside: it looks
 * for the start-up menu by its pixels, sends keys and clicks at screen positions, and judges the
 * run by window size, exit status and output. Input may only be sent once the menu has been seen,
 * and output that must be absent is checked after the program has ended, when nothing more can be
 * added.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "demoRun.h"
#include "fileBytes.h"
#include "glContext.h"
#include "xInput.h"

namespace {

constexpr uint32_t MENU_BACKGROUND_PIXEL = rgba(204, 204, 204);

// A demo of one second whose settings may preset the menu.
std::string engineScript(const std::string &settings)
{
    // The settings land inside the body of processDemoScript, so they must be whole statements,
    // each with its semicolon. The length of 0:01 lets a started demo end by itself.
    return "var Settings = { processDemoScript: function () { setPlaylistLength('0:01'); " + settings +
           " }, processPlayer: function () {} };\n"
           "var Effect = { init: function (name) {}, run: function (name) {}, deinit: function (name) {} };\n"
           "var Utils = { debugPrintStackTrace: function () {} };\n";
}

// Root position of a point of the menu window given in menu pixels from its lower-left corner.
int rootX(int x)
{
    return DEMO_WINDOW_X + x;
}
int rootY(int y)
{
    // Menu heights count upwards while root positions count downwards, so y is taken from the
    // menu's height of 130: y 22 lies 108 pixels below the window's top.
    return DEMO_WINDOW_Y + 130 - y;
}

// Waits until the menu window shows its background.
bool menuShown(int timeoutSeconds = 30)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // Both points, near the top and the bottom of the right edge, must match in the same pass.
        if (demoWindowPixel(340, 2) == MENU_BACKGROUND_PIXEL && demoWindowPixel(345, 125) == MENU_BACKGROUND_PIXEL) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The song (five minutes at 4 kHz) is still being analysed when the viewer quits from the menu.
TEST(StartupMenu, EscapeQuitsWithStatusZero)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript("setPlaylistMusic('data/music/long.wav');"));
    // 300 seconds at 4000 samples each make 1,200,000 silent samples.
    tree.write("data/music/long.wav", monoWavBytes(std::vector<short>(300 * 4000, 0), 4000));
    tree.start({"--verbose"});
    ASSERT_TRUE(menuShown()) << tree.output();
    int width = 0, height = 0;
    ASSERT_TRUE(xWindowSizeAt(rootX(5), rootY(5), &width, &height));
    EXPECT_EQ(width, 350);
    EXPECT_EQ(height, 130);
    std::string title;
    ASSERT_TRUE(xWindowTitleAt(rootX(5), rootY(5), &title));
    EXPECT_EQ(title, "Start-up menu");
    ASSERT_TRUE(xSendKey(rootX(200), rootY(60), "Escape"));
    EXPECT_EQ(tree.wait(), 0);
    std::string output = tree.output();
    EXPECT_NE(output.find("SDL menu initialization..."), std::string::npos) << output;
    EXPECT_NE(output.find("User requested quit in the menu"), std::string::npos) << output;
    EXPECT_EQ(output.find("Demo started."), std::string::npos) << output;
}

TEST(StartupMenu, ScriptPresetsAndClicksDecideTheDemoWindow)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript("setMenuResolution(1, '640x480'); setMenuComponentSelected(1);"));
    tree.start({"--verbose"});
    ASSERT_TRUE(menuShown()) << tree.output();
    // Menu height 87 is pixel row 43 from the top, the same row that rootY(87) clicks below.
    EXPECT_EQ(demoWindowPixel(17, 130 - 87), rgba(0, 0, 0)) << "the preset choice is ticked";
    EXPECT_EQ(demoWindowPixel(17, 130 - 47), rgba(153, 153, 153));
    // Untick full screen and music, then press Demo.
    ASSERT_TRUE(xSendClick(rootX(167), rootY(107)));
    ASSERT_TRUE(xSendClick(rootX(167), rootY(87)));
    // This click comes last because it leaves the menu with the choices made so far.
    ASSERT_TRUE(xSendClick(rootX(40), rootY(22)));
    ASSERT_TRUE(tree.waitForOutput("Demo started.")) << tree.output();
    int width = 0, height = 0;
    // The size must be read while the one-second demo still runs, so before the wait. No click
    // chose a resolution: 640x480 comes from the script.
    EXPECT_TRUE(xWindowSizeAt(DEMO_WINDOW_X + 5, DEMO_WINDOW_Y + 5, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(tree.wait(), 0);
    std::string output = tree.output();
    EXPECT_NE(output.find("Menu choice: 640x480, fullscreen 0, music 0"), std::string::npos) << output;
    EXPECT_EQ(output.find("Initializing sound"), std::string::npos) << "unticked music mutes: " << output;
}

TEST(StartupMenu, NoMenuSwitchSkipsTheMenu)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript("setMenuResolution(1, '640x480'); setMenuComponentSelected(1);"));
    // The script presets 640x480, so 320x200 in the output shows that the switch decides.
    DemoResult result = tree.run({"--verbose", "--noMenu", "--resolution", "320x200", "--muteSound"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("SDL menu initialization..."), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Window dimensions: 320x200"), std::string::npos) << result.output;
}

}  // namespace
