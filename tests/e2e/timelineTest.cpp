// The timeline in the running engine: Ctrl+4 shows it over the demo, a click on it seeks there
// (the playhead and the log follow), and Ctrl+4 again leaves the demo's picture alone.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "demoRun.h"
#include "glContext.h"
#include "system/player/timeline.h"
#include "xInput.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 180;
constexpr float LENGTH = 10;  // the demo's length: the axis spans it

// The window x of a demo time on the axis, as the timeline lays it out.
int axisX(float seconds)
{
    return TIMELINE_MARGIN + (int)lround(seconds / LENGTH * (WIDTH - 2 * TIMELINE_MARGIN));
}

// The window y from the top of the first lane of bars, one pixel into it.
constexpr int LANE_Y = HEIGHT - (2 + TIMELINE_AXIS_HEIGHT + 2 + TIMELINE_STRIP_HEIGHT + 2) - 2;

// Returns true when two pixels differ by at most 2 in each channel.
bool near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8) {
        if (abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff)) > 2) {
            return false;
        }
    }
    return true;
}

// Waits until the demo window shows a colour (within 2 per channel) at x, y from its top left.
bool windowShows(int x, int y, uint32_t colour, bool shown = true, int timeoutSeconds = 20)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (near(demoWindowPixel(x, y), colour) == shown) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

const char DEMO[] = R"(var Demo = {
    settings: function () {
        setPlaylistLength("0:10");
    },
    timeline: function () {
        addPlayerEffect("green", "data/js/effects/green.js");
        addPlayerScene("", "intro", "green", "0:00", "0:04");
        addPlayerScene("", "outro", undefined, "0:04", "0:06");
    }
};
)";

// A green picture over the whole window.
const char GREEN[] = R"(Effect.define({
    run: function (name) {
        Draw.canvas(0, 1, 0, 1);
        glColor3f(0, 1, 0);
        glBegin(GL_QUADS);
        glVertex2f(0, 0); glVertex2f(1, 0); glVertex2f(1, 1); glVertex2f(0, 1);
        glEnd();
    }
});)";

const uint32_t GREEN_PIXEL = rgba(0, 255, 0);
const uint32_t BAR_INTRO = rgba(64, 115, 217), PLAYHEAD = rgba(255, 51, 38);

TEST(TimelineRun, CtrlFourShowsItAndAClickSeeksWhereItPoints)
{
    DemoTree tree;
    tree.addDocsExample("first");
    tree.write("data/js/demo.js", DEMO);
    tree.write("data/js/effects/green.js", GREEN);
    tree.start({"--tool", "--noMenu", "--muteSound", "--resolution", std::to_string(WIDTH) + "x" +
                                                                         std::to_string(HEIGHT)});
    ASSERT_TRUE(tree.waitForOutput("Demo started.")) << tree.output();
    int rootX = DEMO_WINDOW_X + WIDTH / 2, rootY = DEMO_WINDOW_Y + HEIGHT / 4;
    ASSERT_TRUE(xSendControlKey(rootX, rootY, "3"));
    ASSERT_TRUE(tree.waitForOutput("Demo paused.")) << tree.output();
    ASSERT_TRUE(xSendControlKey(rootX, rootY, "4"));
    ASSERT_TRUE(tree.waitForOutput("Timeline shown")) << tree.output();
    // The intro's bar from 0 to 4 seconds, in the first lane; the picture above the panel stays green.
    EXPECT_TRUE(windowShows(axisX(3.0f), LANE_Y, BAR_INTRO)) << "intro bar";
    EXPECT_TRUE(windowShows(WIDTH / 2, 10, GREEN_PIXEL)) << "the picture above the panel";
    ASSERT_TRUE(xSendClick(DEMO_WINDOW_X + axisX(5.0f), DEMO_WINDOW_Y + HEIGHT - 5));
    ASSERT_TRUE(tree.waitForOutput("Timeline seek to 0:05.000")) << tree.output();
    EXPECT_TRUE(windowShows(axisX(5.0f), LANE_Y, PLAYHEAD)) << "the playhead at 5 seconds";
    EXPECT_TRUE(windowShows(axisX(5.0f) + 4, LANE_Y, PLAYHEAD, false)) << "only there";
    // At 5 seconds only the effectless outro is active: black, darkened by the panel.
    EXPECT_TRUE(windowShows(WIDTH / 2, 10, rgba(0, 0, 0))) << "the demo shows 5 seconds";
    ASSERT_TRUE(xSendClick(DEMO_WINDOW_X + axisX(2.5f), DEMO_WINDOW_Y + HEIGHT - 5));
    ASSERT_TRUE(tree.waitForOutput("Timeline seek to 0:02.500")) << tree.output();
    EXPECT_TRUE(windowShows(WIDTH / 2, 10, GREEN_PIXEL)) << "back at 2.5 seconds";
    ASSERT_TRUE(xSendControlKey(rootX, rootY, "4"));
    ASSERT_TRUE(tree.waitForOutput("Timeline hidden")) << tree.output();
    EXPECT_TRUE(windowShows(axisX(3.0f), LANE_Y, GREEN_PIXEL)) << "hidden: the picture under it";
    EXPECT_TRUE(windowShows(axisX(1.0f), HEIGHT - 5, GREEN_PIXEL));
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0) << tree.output();
}

TEST(TimelineRun, TheGuidesMusicExampleShowsItsScenesAndSeeksOnAClick)
{
    DemoTree tree;
    tree.addDocsExample("music");
    tree.start({"--tool", "--noMenu", "--muteSound", "--resolution", std::to_string(WIDTH) + "x" +
                                                                         std::to_string(HEIGHT)});
    ASSERT_TRUE(tree.waitForOutput("Demo started.")) << tree.output();
    int rootX = DEMO_WINDOW_X + WIDTH / 2, rootY = DEMO_WINDOW_Y + HEIGHT / 4;
    ASSERT_TRUE(xSendControlKey(rootX, rootY, "3"));
    ASSERT_TRUE(tree.waitForOutput("Demo paused.")) << tree.output();
    ASSERT_TRUE(xSendControlKey(rootX, rootY, "4"));
    ASSERT_TRUE(tree.waitForOutput("Timeline shown")) << tree.output();
    // The example is 4 seconds long: its axis spans them, x 8 to 312 for 0 to 4 seconds.
    auto x = [](float seconds) { return TIMELINE_MARGIN + (int)lround(seconds / 4 * (WIDTH - 2 * TIMELINE_MARGIN)); };
    EXPECT_TRUE(windowShows(x(3.5f), LANE_Y, BAR_INTRO)) << "the bars scene, first in the first lane";
    ASSERT_TRUE(xSendClick(DEMO_WINDOW_X + x(2.0f), DEMO_WINDOW_Y + HEIGHT - 5));
    ASSERT_TRUE(tree.waitForOutput("Timeline seek to 0:02.000")) << tree.output();
    EXPECT_TRUE(windowShows(x(2.0f), LANE_Y, PLAYHEAD)) << "the playhead at 2 seconds";
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0) << tree.output();
    EXPECT_EQ(tree.output().find("ERROR"), std::string::npos) << tree.output();
}

}  // namespace
