/*
 * Runs the engine's spline editor in a real window and checks it from outside, through window
 * pixels, key presses, log output and the bytes of the stroke files. Each test fills a DemoTree
 * with a stub engine script and a stroke file, starts the editor and polls the window until the
 * canvas is drawn. The saving tests then send F1 and wait for the log line that confirms the save.
 * SIGTERM ends every run, and only after the exit status is collected are the final log and the
 * saved files compared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fileBytes.h"
#include "demoRun.h"
#include "glContext.h"
#include "logCapture.h"
#include "xInput.h"

namespace {

constexpr int EDITOR_WIDTH = 320;
constexpr int EDITOR_HEIGHT = 240;

// Waits until the editor window shows a pixel (x, y from its top left) of a colour.
bool editorShows(int x, int y, uint32_t colour, int timeoutSeconds = 30)
{
    // The steady clock keeps the deadline right if the system time is changed during the wait. The
    // pixel is read again about every 50 ms.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (demoWindowPixel(x, y) == colour) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Does nothing in any callback, so that what the window shows comes from the editor and the stroke
// file.
const char *const ENGINE_SCRIPT =
    "var Settings = { processDemoScript: function () {}, processPlayer: function () {} };\n"
    "var Effect = { init: function (name) {}, run: function (name) {}, deinit: function (name) {} };\n"
    "var Utils = { debugPrintStackTrace: function () {} };\n";

TEST(SplineEditorRun, LoadsTheFileGivenAndSavesItAgainWithF1)
{
    // Two strokes: a horizontal line at y 100 (width 4) and a short diagonal (width 3).
    std::string strokes;
    // A record is a point count, a width, then x and y pairs. The first pair is a position and
    // later ones are offsets that get subtracted: x 20 with offset -100 gives 20 - (-100) = 120,
    // the pixel checked below.
    putWord(&strokes, 3);
    putWord(&strokes, 4);
    for (float value : {20.0f, 100.0f, -100.0f, 0.0f, -100.0f, 0.0f}) {
        putFloat(&strokes, value);
    }
    putWord(&strokes, 2);
    putWord(&strokes, 3);
    for (float value : {40.0f, 40.0f, -30.0f, -30.0f}) {
        putFloat(&strokes, value);
    }
    DemoTree tree;
    tree.write("data/js/engine.js", ENGINE_SCRIPT);
    tree.write("data/strokes.dat", strokes);
    std::string size = std::to_string(EDITOR_WIDTH) + "x" + std::to_string(EDITOR_HEIGHT);
    tree.start({"--verbose", "--noMenu", "--muteSound", "--resolution", size, "--splineEditor", "--file", "strokes.dat"});
    ASSERT_TRUE(tree.waitForOutput("Editor started.")) << tree.output();
    EXPECT_NE(tree.output().find("Loaded 2 strokes from 'strokes.dat'"), std::string::npos) << tree.output();
    // Waits on a spot that neither stroke touches. Without it the black check below could pass on
    // a window not yet painted.
    ASSERT_TRUE(editorShows(300, EDITOR_HEIGHT - 20, rgba(255, 255, 255))) << "the canvas is drawn";
    // Strokes count y from the bottom and window pixels from the top, so the line at y 100 is
    // found in row 240 - 100 = 140.
    EXPECT_EQ(demoWindowPixel(120, EDITOR_HEIGHT - 100), rgba(0, 0, 0)) << "the loaded line";
    EXPECT_EQ(demoWindowPixel(120, EDITOR_HEIGHT - 60), rgba(255, 255, 255));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // F1 is taken 0.2 s into the run
    ASSERT_TRUE(xSendKey(DEMO_WINDOW_X + 150, DEMO_WINDOW_Y + 120, "F1"));
    // The signal must not go out before this line appears, or the editor could end with the save
    // still undone.
    ASSERT_TRUE(tree.waitForOutput("draw1.dat saved again")) << tree.output();
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0) << tree.output();
    EXPECT_EQ(readFileBytes(tree.path("cwd/draw1.dat")), strokes);
}

TEST(SplineEditorRun, ARefusedFileIsReportedAndTheEditorStartsEmpty)
{
    std::string truncated;
    // The record announces 5 points, which need ten floats, but only one float follows.
    putWord(&truncated, 5);
    putWord(&truncated, 3);
    putFloat(&truncated, 1);
    DemoTree tree;
    tree.write("data/js/engine.js", ENGINE_SCRIPT);
    tree.write("data/short.dat", truncated);
    tree.start({"--noMenu", "--muteSound", "--resolution", "160x120", "--splineEditor", "--file", "short.dat"});
    ASSERT_TRUE(editorShows(100, 110, rgba(255, 255, 255))) << tree.output();
    EXPECT_EQ(demoWindowPixel(20, 100), rgba(255, 255, 255)) << "nothing is drawn where the stroke would start";
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0) << tree.output();
    std::string output = tree.output();
    EXPECT_NE(output.find("ERROR: Spline file 'short.dat' refused: the 5 points of record 1 run past the end"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("ERROR: Spline file 'short.dat' can't be edited: the editor starts without it"),
              std::string::npos)
        << output;
}

TEST(SplineEditorRun, AFileLargerThanTheEditorIsNeverWrittenOver)
{
    // 1,100 strokes of two points: 77 more than the editor's 1,023 free slots.
    std::string strokes;
    for (int i = 0; i < 1100; i++) {
        putWord(&strokes, 2);
        putWord(&strokes, 3);
        // x runs from 10 to 259 and y from 20 to 70, which leaves the pixel at x 300, polled
        // below, white.
        for (float value : {10.0f + (float)(i % 250), 20.0f, 0.0f, -50.0f}) {
            putFloat(&strokes, value);
        }
    }
    // Each record takes 24 bytes: two words and four floats of 4 bytes each. 1100 * 24 = 26400,
    // and the cut in the last check relies on the same size.
    ASSERT_EQ(strokes.size(), 26400u);
    DemoTree tree;
    tree.write("data/js/engine.js", ENGINE_SCRIPT);
    tree.write("cwd/draw1.dat", strokes);  // opened from its own directory, where F1 saves
    tree.start({"--verbose", "--noMenu", "--muteSound", "--resolution", "320x240", "--splineEditor", "--file", "draw1.dat"});
    ASSERT_TRUE(editorShows(300, 220, rgba(255, 255, 255))) << tree.output();
    std::string title;
    ASSERT_TRUE(xWindowTitleAt(DEMO_WINDOW_X + 150, DEMO_WINDOW_Y + 120, &title));
    EXPECT_EQ(title.rfind("Spline editor", 0), 0u) << title << ": the caption names the editor, not a demo";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // F1 is taken 0.2 s into the run
    ASSERT_TRUE(xSendKey(DEMO_WINDOW_X + 150, DEMO_WINDOW_Y + 120, "F1"));
    ASSERT_TRUE(tree.waitForOutput("saved as draw2.dat instead")) << tree.output();
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0) << tree.output();
    std::string output = tree.output();
    // Exactly one match is wanted: the 77 refused strokes share a single summary line.
    EXPECT_EQ(countOccurrences(output, "ERROR: Spline file 'draw1.dat': 77 of its 1100 strokes refused, the editor "
                                       "holds 1024"),
              1)
        << output;
    EXPECT_NE(output.find("draw1.dat was not loaded whole: saved as draw2.dat instead, draw1.dat is unchanged"),
              std::string::npos)
        << output;
    EXPECT_EQ(readFileBytes(tree.path("cwd/draw1.dat")), strokes) << "every stroke the author made is still there";
    // The new file holds the first 1023 records in their old order, 1023 * 24 = 24552 bytes.
    EXPECT_EQ(readFileBytes(tree.path("cwd/draw2.dat")), strokes.substr(0, 1023 * 24));
}

}  // namespace
