// The tool-mode timeline drawn over a fixture's picture: its bars, playhead, loop range and
// loudness strip where they belong, the picture above it and its GL state untouched, and nothing
// at all while it is hidden.
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fileBytes.h"
#include "glContext.h"
#include "scriptedDemo.h"
#include "system/audio/wav.h"
#include "system/player/frameTimes.h"
#include "system/player/player.h"
#include "system/player/timeline.h"
#include "system/timer/loop.h"
#include "system/timer/timer.h"

namespace {

// Sizes both the window and every buffer read back from it. A row is WIDTH * 4 bytes and the
// bottom row comes first, so panel.y1 * row is the offset of the first row above a panel that
// stands on the window's lower edge.
constexpr int WIDTH = 320, HEIGHT = 180;

// A picture that changes over the whole window: a colour ramp across and up.
const char RAMP[] = R"(Effect.define({
    run: function (name) {
        Draw.canvas(0, 1, 0, 1);
        glBegin(GL_QUADS);
        glColor3f(0.1, 0.9, 0.3); glVertex2f(0, 0);
        glColor3f(0.9, 0.1, 0.3); glVertex2f(1, 0);
        glColor3f(0.9, 0.9, 0.8); glVertex2f(1, 1);
        glColor3f(0.1, 0.1, 0.8); glVertex2f(0, 1);
        glEnd();
    }
});)";

// Three scenes over ten seconds: "a" and "b" overlap, so "b" takes the second lane.
const char TIMELINE[] = R"(
    addPlayerEffect("ramp", "data/js/effects/ramp.js");
    addPlayerScene("", "a", "ramp", "0:00", "0:04");
    addPlayerScene("", "b", undefined, "0:02", "0:04");
    addPlayerScene("", "c", undefined, "0:06", "0:04");)";

// The colours the timeline draws, as read back.
const uint32_t BAR_A = rgba(64, 115, 217), BAR_B = rgba(217, 115, 64), BAR_C = rgba(77, 166, 89);
const uint32_t PLAYHEAD = rgba(255, 51, 38);

// Returns true when two pixels differ by at most 2 in each channel (GL may round either way).
bool near(uint32_t a, uint32_t b)
{
    // Compares all four bytes, alpha included. The casts to int come before the subtraction
    // because an unsigned difference would wrap: 100 against 102 passes, 100 against 103 fails.
    for (int shift = 0; shift < 32; shift += 8) {
        if (abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff)) > 2) {
            return false;
        }
    }
    return true;
}

// Writes a WAV of silence with a 440 Hz tone from 3 to 5 seconds, 8 seconds long.
std::string toneWav()
{
    std::string bytes;
    // At this rate the file has 176400 samples, and the tone fills indices 66150 to 110249; the
    // rest stay zero.
    const int rate = 22050;
    std::vector<short> samples(8 * rate, 0);
    for (int i = 3 * rate; i < 5 * rate; i++) {
        // The leading double keeps the whole product and the division by rate in floating point,
        // and a peak of 16000 fits a short.
        samples[(size_t)i] = (short)(16000 * sin(6.283185307179586 * 440 * i / rate));
    }
    return monoWavBytes(samples, rate);
}

// Each test calls start() itself instead of relying on SetUp, so that it can pass its own settings
// script.
class TimelineTest : public ::testing::Test {
protected:
    // The effect and the music are on disk before the demo that names them starts. The WAV is
    // written for every test, but only a settings script that names it puts it to use.
    void start(const std::string &settings = "")
    {
        demo.write("data/js/effects/ramp.js", RAMP);
        demo.write("data/music/tone.wav", toneWav());
        demo.writeDemo(settings, TIMELINE);
        demo.start(WIDTH, HEIGHT);
        setToolMode(1);
    }
    // Returns a copy of the whole frame. Tests that drop the copy still rely on the call, since
    // glTestPixel then reads the frame it drew.
    std::vector<uint8_t> frameAt(float seconds)
    {
        demo.frameAt(seconds);
        return glTestReadPixels(WIDTH, HEIGHT);
    }
    // The pixel in the middle of a rectangle's right quarter, clear of the bar's name.
    uint32_t rightOf(const TimelineRect &rect)
    {
        // A bar from x 10 to 90 is sampled at 90 - 80 / 4 = 70, halfway up.
        return glTestPixel(rect.x1 - (rect.x1 - rect.x0) / 4, (rect.y0 + rect.y1) / 2);
    }
    ScriptedDemo demo;
};

// All three frames are drawn at the same time, so the playhead stands still and the toggle is the
// one thing that differs between them.
TEST_F(TimelineTest, HiddenItChangesNoPixelAndShownOnlyItsPanel)
{
    start();
    std::vector<uint8_t> before = frameAt(1.0f);
    timelineToggle();
    std::vector<uint8_t> shown = frameAt(1.0f);
    timelineToggle();
    std::vector<uint8_t> after = frameAt(1.0f);
    EXPECT_TRUE(after == before) << "the picture changed after the timeline was hidden again";
    TimelineRect panel;
    timelinePanel(&panel);
    // Two lanes are the minimum because "a" and "b" overlap. Both bounds are assertions that stop
    // the test, as panel.y1 becomes an offset into the buffers below and must stay inside them.
    ASSERT_GT(panel.y1, TIMELINE_AXIS_HEIGHT + TIMELINE_STRIP_HEIGHT + 2 * TIMELINE_LANE_HEIGHT);
    ASSERT_LT(panel.y1, HEIGHT);
    size_t row = (size_t)WIDTH * 4;
    EXPECT_TRUE(std::equal(shown.begin() + (long)(panel.y1 * row), shown.end(), before.begin() + (long)(panel.y1 * row)))
        << "the picture above the panel changed";
    EXPECT_FALSE(std::equal(shown.begin(), shown.begin() + (long)row, before.begin())) << "no panel drawn";
}

TEST_F(TimelineTest, TheFrameTimeStripShownWithItSitsAboveItsPanel)
{
    start();
    timelineToggle();
    std::vector<uint8_t> timelineAlone = frameAt(1.0f);
    frameTimesToggleView();
    std::vector<uint8_t> both = frameAt(1.0f);
    // The view is switched through a free function and not through the fixture, so a second toggle
    // puts it back.
    frameTimesToggleView();
    TimelineRect panel;
    timelinePanel(&panel);
    size_t row = (size_t)WIDTH * 4;
    EXPECT_TRUE(std::equal(both.begin(), both.begin() + (long)(panel.y1 * row), timelineAlone.begin()))
        << "the strip covers the timeline";
    // Splits the window into three bands: the panel below panel.y1, the strip from there to top,
    // and the untouched picture above.
    int top = panel.y1 + frameTimesDrawHeight(HEIGHT);
    ASSERT_LT(top, HEIGHT);
    EXPECT_FALSE(std::equal(both.begin() + (long)(panel.y1 * row), both.begin() + (long)(top * row),
                            timelineAlone.begin() + (long)(panel.y1 * row)))
        << "no strip above the timeline";
    EXPECT_TRUE(std::equal(both.begin() + (long)(top * row), both.end(), timelineAlone.begin() + (long)(top * row)))
        << "the strip reaches higher than it says";
}

TEST_F(TimelineTest, BarsLieWhereTheScenesAreAndThePlayheadWhereTheTimeIs)
{
    start();
    timelineToggle();
    // The last argument of addPlayerScene is a length, so "b", starting at 2 for 4 seconds, ends
    // at 6.
    struct Case {
        const char *scene;
        float start, end;
        int lane;
        uint32_t colour;
    } bars[] = {{"a", 0, 4, 0, BAR_A}, {"b", 2, 6, 1, BAR_B}, {"c", 6, 10, 0, BAR_C}};
    EXPECT_FLOAT_EQ(timelineLength(), 10.0f);
    // Each time falls inside just one scene: 1 in "a", 5 in "b", 8.5 in "c".
    for (float time : {1.0f, 5.0f, 8.5f}) {
        SCOPED_TRACE(time);
        frameAt(time);
        for (const Case &bar : bars) {
            SCOPED_TRACE(bar.scene);
            TimelineRect rect;
            ASSERT_TRUE(timelineSceneBar(bar.scene, &rect));
            EXPECT_EQ(rect.x0, timelineXOf(bar.start));
            EXPECT_NEAR(rect.x1, timelineXOf(bar.end), 1);
            // Skips the colour check when the playhead is within 2 pixels of the sampled column.
            // The sample for "b" lies at 2 + 0.75 * 4 = 5 seconds, right under the playhead of the
            // second pass; the other two passes check that bar.
            if (timelineXOf(time) < rect.x1 - (rect.x1 - rect.x0) / 4 - 2 ||
                timelineXOf(time) > rect.x1 - (rect.x1 - rect.x0) / 4 + 2) {
                EXPECT_PRED2(near, rightOf(rect), bar.colour);
            }
        }
        TimelineRect lane;
        ASSERT_TRUE(timelineSceneBar("a", &lane));
        int x = timelineXOf(time);
        EXPECT_PRED2(near, glTestPixel(x, lane.y0 + 1), PLAYHEAD);
        // Four pixels to either side the colour must be gone, which bounds the playhead's width.
        EXPECT_FALSE(near(glTestPixel(x + 4, lane.y0 + 1), PLAYHEAD));
        EXPECT_FALSE(near(glTestPixel(x - 4, lane.y0 + 1), PLAYHEAD));
    }
    TimelineRect a, b, c;
    timelineSceneBar("a", &a);
    timelineSceneBar("b", &b);
    timelineSceneBar("c", &c);
    EXPECT_EQ(b.y0 - a.y0, TIMELINE_LANE_HEIGHT) << "overlapping scenes share no lane";
    EXPECT_EQ(c.y0, a.y0) << "a scene after another takes its lane";
}

TEST_F(TimelineTest, TheLoopRangeTintsItsStretchOfTheAxis)
{
    start();
    timelineToggle();
    std::vector<uint8_t> plain = frameAt(1.0f);
    loopSetStart(2.0f);
    loopSetEnd(3.0f);
    frameAt(1.0f);
    int y = TIMELINE_AXIS_HEIGHT / 2;
    // Both columns keep clear of the playhead at 1 second, so the loop band alone can change them.
    int inside = timelineXOf(2.5f), outside = timelineXOf(4.5f);
    auto pixelOf = [&](const std::vector<uint8_t> &pixels, int x) {
        const uint8_t *p = &pixels[((size_t)y * WIDTH + (size_t)x) * 4];
        return rgba(p[0], p[1], p[2], p[3]);
    };
    uint32_t tinted = glTestPixel(inside, y);
    EXPECT_NE(tinted, pixelOf(plain, inside));
    // The top byte is red, which a yellow tint raises.
    EXPECT_GT(tinted >> 24, pixelOf(plain, inside) >> 24) << "the loop band is yellow";
    EXPECT_EQ(glTestPixel(outside, y), pixelOf(plain, outside));
    // The loop range is set through free functions, so it is cleared here rather than left to the
    // next test.
    loopClear();
}

TEST_F(TimelineTest, TheLoudnessStripRisesWhereTheMusicSounds)
{
    start("setPlaylistMusic(\"data/music/tone.wav\");");
    timelineToggle();
    frameAt(0.5f);
    TimelineRect a;
    ASSERT_TRUE(timelineSceneBar("a", &a));
    // The strip ends 2 pixels below the first lane. With a.y0 at 50 and a strip 20 high it would
    // span rows 28 to 48, and the samples are taken at 29, near its foot, and 46, near its top.
    int stripBottom = a.y0 - 2 - TIMELINE_STRIP_HEIGHT + 1;
    const uint32_t strip = rgba(77, 204, 115);
    EXPECT_PRED2(near, glTestPixel(timelineXOf(4.0f), stripBottom), strip);
    EXPECT_PRED2(near, glTestPixel(timelineXOf(4.0f), a.y0 - 4), strip) << "the tone is the file's loudest: full height";
    EXPECT_FALSE(near(glTestPixel(timelineXOf(1.0f), stripBottom), strip));
    EXPECT_FALSE(near(glTestPixel(timelineXOf(6.0f), stripBottom), strip));
}

TEST_F(TimelineTest, ItGivesBackTheGlStateItFound)
{
    start();
    timelineToggle();
    frameAt(2.0f);
    // The count is the number of integers glGetIntegerv writes for the query; the vectors are
    // sized by it, so too small a count would let GL write past the end.
    struct State {
        const char *name;
        GLenum query;
        int count;
    } states[] = {
        {"viewport", GL_VIEWPORT, 4},          {"matrix mode", GL_MATRIX_MODE, 1},
        {"blend", GL_BLEND, 1},                {"depth test", GL_DEPTH_TEST, 1},
        {"texture 2D", GL_TEXTURE_2D, 1},      {"binding", GL_TEXTURE_BINDING_2D, 1},
        {"blend src", GL_BLEND_SRC, 1},        {"depth mask", GL_DEPTH_WRITEMASK, 1},
        {"program", GL_CURRENT_PROGRAM, 1},    {"modelview depth", GL_MODELVIEW_STACK_DEPTH, 1},
        {"projection depth", GL_PROJECTION_STACK_DEPTH, 1}, {"attrib depth", GL_ATTRIB_STACK_DEPTH, 1},
    };
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    // An odd viewport that differs from the whole window, so drawing that sets its own and does
    // not restore it shows up.
    glViewport(3, 4, 50, 60);
    std::vector<std::vector<GLint>> before;
    for (const State &state : states) {
        std::vector<GLint> values((size_t)state.count);
        glGetIntegerv(state.query, values.data());
        before.push_back(values);
    }
    // Called directly rather than through a frame, so that nothing else touches the GL state
    // between the two rounds of queries.
    timelineDraw();
    for (size_t i = 0; i < sizeof(states) / sizeof(states[0]); i++) {
        std::vector<GLint> values((size_t)states[i].count);
        glGetIntegerv(states[i].query, values.data());
        EXPECT_EQ(values, before[i]) << states[i].name;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(TimelineTest, AClickOnThePanelSeeksAndElsewhereNot)
{
    start();
    frameAt(1.0f);
    EXPECT_EQ(timelineClick(timelineXOf(5.0f), 5), 0) << "hidden, it takes no click";
    timelineToggle();
    TimelineRect panel;
    timelinePanel(&panel);
    // The cases run in order and share the timer: a click that is not taken must leave the time of
    // the one before, hence 7.5 in the third and fourth. The y values count up from the bottom,
    // making panel.y1 - 1 the panel's top row.
    struct Case {
        int x, y;
        int taken;
        float time;
    } cases[] = {
        {timelineXOf(5.0f), 5, 1, 5.0f},
        {timelineXOf(7.5f), panel.y1 - 1, 1, 7.5f},
        {timelineXOf(2.0f), panel.y1 + 1, 0, 7.5f},
        {TIMELINE_MARGIN - 2, 5, 0, 7.5f},
        {timelineXOf(0.0f), 5, 1, 0.0f},
    };
    for (const Case &click : cases) {
        SCOPED_TRACE(click.x);
        EXPECT_EQ(timelineClick(click.x, click.y), click.taken);
        // A click names a whole pixel, and ten seconds across at most 320 pixels make each at
        // least 0.03 seconds wide, so the time can only match approximately.
        EXPECT_NEAR(timerGetTime(), click.time, 0.02);
    }
}

}  // namespace
