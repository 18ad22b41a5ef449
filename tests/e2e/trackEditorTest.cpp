// The track editor in the running engine, driven with real X key and mouse events: keys typed,
// moved, cycled, selected, copied, stepped, pasted, deleted, undone, redone, bookmarked, clicked,
// scrolled to, dragged and saved; the files are the bytes the outside editor's save gives, and a released run plays
// them. With an outside editor connected the editor is read-only and shows its keys.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "demoRun.h"
#include "fileBytes.h"
#include "logCapture.h"
#include "syncTestEditor.h"
#include "system/player/trackEditor.h"
#include "system/player/trackEditorView.h"
#include "xInput.h"

namespace fs = std::filesystem;

namespace {

constexpr int WIDTH = 640, HEIGHT = 400;
constexpr int WAIT_MS = 20000;

// A demo of three tracks, four rows a beat, whose effect prints cam.x whenever it changes.
void writeDemo(const DemoTree &tree, const char *length)
{
    tree.write("data/js/engine.js", std::string(R"(
var Utils = { debugPrintStackTrace: function () {} };
var x = null, y = null, fade = null, shown = "";
var Effect = {
    init: function (n) {
        x = syncEditorGetTrack("cam.x"); y = syncEditorGetTrack("cam.y"); fade = syncEditorGetTrack("fade");
    },
    run: function (n) {
        var text = "probe x=" + syncEditorGetTrackCurrentValue(x.ptr);
        if (text != shown) { shown = text; debugPrint(text); }
    },
    deinit: function (n) {}
};
var Settings = {
    processDemoScript: function () {
        setPlaylistLength(")") + length + R"(");
        syncEditorSetRowsPerBeat(4);
    },
    processPlayer: function () {
        addPlayerEffect("probe", "data/js/probe.js");
        addPlayerScene("", "probe", "probe", "0:00", "9:00");
    }
};)");
    tree.write("data/js/probe.js", "var probeFile = 1;");
    fs::create_directories(tree.path("data/sync"));
}

// The test editor on a free port, which the tree's runs are given; stopped when the test ends.
struct Editor {
    SyncTestEditor *editor;
    explicit Editor(DemoTree &tree) : editor(syncTestEditorStart(0))
    {
        if (editor) {
            tree.setSyncPort(syncTestEditorGetPort(editor));
        }
    }
    ~Editor() { syncTestEditorStop(editor); }
};

// Root coordinates of the demo window's middle, where keys are sent.
constexpr int KEY_X = DEMO_WINDOW_X + WIDTH / 2, KEY_Y = DEMO_WINDOW_Y + HEIGHT / 2;

// Sends one key (an X key name) to the demo window.
void key(const char *name, int times = 1)
{
    for (int i = 0; i < times; i++) {
        ASSERT_TRUE(xSendKey(KEY_X, KEY_Y, name));
    }
}

// Types a number and Enter.
void enter(const char *number)
{
    ASSERT_TRUE(xTypeText(KEY_X, KEY_Y, number));
    key("Return");
}

// The window point of the middle of a cell, for a cursor row (the grid keeps it in the middle).
void cellPoint(int cursorRow, int track, int row, int *x, int *y)
{
    int gridTop = TRACK_EDITOR_TITLE_HEIGHT + TRACK_EDITOR_HEADER_HEIGHT;
    int curveTop = HEIGHT - 2 - TRACK_EDITOR_CURVE_HEIGHT;
    int rows = (curveTop - 4 - gridTop) / TRACK_EDITOR_ROW_HEIGHT;
    int topRow = cursorRow - rows / 2;
    *x = TRACK_EDITOR_NUMBER_WIDTH + TRACK_EDITOR_MUSIC_WIDTH + track * TRACK_EDITOR_COLUMN_WIDTH +
         TRACK_EDITOR_COLUMN_WIDTH / 2;
    *y = gridTop + (row - topRow) * TRACK_EDITOR_ROW_HEIGHT + TRACK_EDITOR_ROW_HEIGHT / 2;
}

// Starts the demo in tool mode, pauses it at 0 and opens the editor.
void openEditor(DemoTree &tree)
{
    tree.start({"--tool", "--noMenu", "--muteSound", "--resolution",
                std::to_string(WIDTH) + "x" + std::to_string(HEIGHT)});
    ASSERT_TRUE(tree.waitForOutput("Demo started.")) << tree.output();
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "3"));
    ASSERT_TRUE(tree.waitForOutput("Demo paused.")) << tree.output();
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "Home"));
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "e"));
    ASSERT_TRUE(tree.waitForOutput("Track editor shown")) << tree.output();
}

TEST(TrackEditorRun, AnAuthorKeysUndoesAndSavesWhatTheOutsideEditorWouldSaveAndThePlayerPlays)
{
    DemoTree tree;
    writeDemo(tree, "0:30");
    openEditor(tree);
    enter("1.5");             // cam.x row 0: linear, the first key
    key("Down", 4);
    enter("-2");              // cam.x row 4
    key("i");                 // its interpolation: linear to smooth
    key("Right");
    enter("3");               // cam.y row 4
    key("Next");              // one bar: row 20
    enter("7");               // cam.y row 20
    key("Left");
    key("Prior");
    key("Up", 4);             // cam.x row 0
    ASSERT_TRUE(xSendChord(KEY_X, KEY_Y, {"Shift_L", "Right"}));
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(xSendChord(KEY_X, KEY_Y, {"Shift_L", "Down"}));
    }
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "c"));  // rows 0 to 4 of cam.x and cam.y: three keys
    ASSERT_TRUE(tree.waitForOutput("Track editor: copied 3 keys")) << tree.output();
    key("KP_Add");                                     // + 0.1 on the three
    ASSERT_TRUE(xSendChord(KEY_X, KEY_Y, {"Shift_L", "KP_Add"}));  // + 1
    key("Down", 4);                                    // cam.y row 8, the selection dropped
    key("Left");
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "v"));  // pasted at cam.x row 8
    key("Delete");                                     // cam.x row 8 deleted
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "z"));  // back
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "z"));  // the paste undone
    ASSERT_TRUE(xSendChord(KEY_X, KEY_Y, {"Control_L", "Shift_L", "z"}));  // and redone
    key("b");                                          // bookmark row 8
    key("Down", 8);
    key("b");                                          // bookmark row 16
    key("bracketleft");                                // back to row 8
    enter("5");                                        // cam.x row 8, linear as pasted
    key("i", 3);                                       // to hold
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "s"));
    ASSERT_TRUE(tree.waitForOutput("Track editor: saved 2 of 2 changed tracks")) << tree.output();

    const float one = 1.5f + 0.1f + 1.0f, four = -2.0f + 0.1f + 1.0f, yFour = 3.0f + 0.1f + 1.0f;
    std::string x = trackFileBytes({{0, one, 1}, {4, four, 2}, {8, 5.0f, 0}, {12, -2.0f, 2}});
    std::string y = trackFileBytes({{4, yFour, 1}, {12, 3.0f, 1}, {20, 7.0f, 1}});
    EXPECT_EQ(readFileBytes(tree.path("data/sync/sync_cam.x.track")), x);
    EXPECT_EQ(readFileBytes(tree.path("data/sync/sync_cam.y.track")), y);
    EXPECT_FALSE(fs::exists(tree.path("data/sync/sync_fade.track"))) << "a track left alone is not written";
    EXPECT_EQ(readFileBytes(tree.path("data/sync/sync.bookmarks")), "8\n16\n");

    // A click on fade's cell at row 10 moves the cursor there; an entry left there is saved on quitting.
    int cx = 0, cy = 0;
    cellPoint(8, 2, 10, &cx, &cy);
    ASSERT_TRUE(xSendClick(DEMO_WINDOW_X + cx, DEMO_WINDOW_Y + cy));
    enter("0.25");
    ASSERT_TRUE(xTypeText(KEY_X, KEY_Y, "9"));
    key("Escape");  // cancels the entry
    key("Escape");  // quits
    EXPECT_EQ(tree.wait(), 0) << tree.output();
    EXPECT_NE(tree.output().find("Track editor: saved 1 of 1 changed tracks on quitting"), std::string::npos)
        << tree.output();
    EXPECT_EQ(readFileBytes(tree.path("data/sync/sync_fade.track")), trackFileBytes({{10, 0.25f, 1}}));
    EXPECT_EQ(countOccurrences(tree.output(), "ERROR"), 0) << tree.output();

    // The outside editor's save of the same keys gives the same bytes.
    DemoTree outside;
    writeDemo(outside, "N/A");
    {
        Editor guard(outside);
        ASSERT_NE(guard.editor, nullptr);
        for (const auto &track : {std::make_pair("cam.x", x), std::make_pair("cam.y", y)}) {
            const std::string &bytes = track.second;
            for (size_t at = 4; at < bytes.size(); at += 9) {
                TrackFileKey k;
                memcpy(&k.row, &bytes[at], 4);
                memcpy(&k.value, &bytes[at + 4], 4);
                syncTestEditorSetKey(guard.editor, track.first, k.row, k.value, bytes[at + 8]);
            }
        }
        outside.start({"--tool", "--noMenu", "--muteSound", "--resolution", "64x64"});
        ASSERT_TRUE(syncTestEditorWaitRequests(guard.editor, 3, WAIT_MS)) << outside.output();
        ASSERT_TRUE(outside.waitForOutput("probe x=")) << outside.output();
        syncTestEditorSave(guard.editor);
        std::string path = outside.path("data/sync/sync_cam.y.track");
        for (int i = 0; i < 400 && readFileBytes(path) != y; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(readFileBytes(outside.path("data/sync/sync_cam.x.track")), x);
        EXPECT_EQ(readFileBytes(path), y);
        outside.signal(SIGTERM);
        EXPECT_EQ(outside.wait(), 0);
    }

    // A released run plays the keys at their rows: 5 held from row 8 (one second) to row 12.
    writeDemo(tree, "0:02");
    DemoResult player =
        tree.run({"--noMenu", "--muteSound", "--changePosition", "0:01", "--resolution", "64x64", "--verbose"});
    EXPECT_EQ(player.status, 0) << player.output;
    EXPECT_NE(player.output.find("probe x=5\n"), std::string::npos) << player.output;
}

// The wheel moves the cursor a beat a step; dragging a key up in the curve raises its value, and one
// undo takes the whole drag back.
TEST(TrackEditorRun, TheWheelScrollsABeatAndADragInTheCurveIsOneUndoStep)
{
    DemoTree tree;
    writeDemo(tree, "0:30");
    openEditor(tree);
    ASSERT_TRUE(xSendWheel(KEY_X, KEY_Y, false));
    ASSERT_TRUE(xSendWheel(KEY_X, KEY_Y, false));
    enter("1");  // cam.x row 8
    ASSERT_TRUE(tree.waitForOutput("probe x=1\n")) << "the cursor's row is the paused demo's: " << tree.output();
    ASSERT_TRUE(xSendWheel(KEY_X, KEY_Y, true));
    enter("2");  // cam.x row 4
    ASSERT_TRUE(tree.waitForOutput("probe x=2\n")) << tree.output();
    ASSERT_TRUE(xSendWheel(KEY_X, KEY_Y, false));  // back to row 8, whose key is dragged

    // The curve spans the values of the rows shown, 1 to 2, and a margin of 0.5 around them.
    TrackEditorView view = {};
    view.cursorRow = 8;
    TrackEditorLayout layout = trackEditorViewLayout(&view, WIDTH, HEIGHT);
    int x = trackEditorViewCurveX(&layout, 8);
    int from = trackEditorViewCurveY(&layout, 1.0f, 0.5f, 2.5f), to = trackEditorViewCurveY(&layout, 1.5f, 0.5f, 2.5f);
    ASSERT_TRUE(xSendDrag(DEMO_WINDOW_X + x, DEMO_WINDOW_Y + from, DEMO_WINDOW_X + x, DEMO_WINDOW_Y + to));
    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "s"));
    ASSERT_TRUE(tree.waitForOutput("Track editor: saved 1 of 1 changed tracks")) << tree.output();
    std::string dragged = readFileBytes(tree.path("data/sync/sync_cam.x.track"));
    ASSERT_EQ(dragged.size(), 4u + 2 * 9);
    float value = 0;
    memcpy(&value, &dragged[4 + 9 + 4], 4);
    EXPECT_NEAR(value, 1.5f, 0.05f) << "the key follows the pointer";

    ASSERT_TRUE(xSendControlKey(KEY_X, KEY_Y, "z"));
    key("Escape");
    EXPECT_EQ(tree.wait(), 0) << tree.output();
    EXPECT_EQ(readFileBytes(tree.path("data/sync/sync_cam.x.track")), trackFileBytes({{4, 2.0f, 1}, {8, 1.0f, 1}}))
        << "one undo takes the whole drag back";
}

TEST(TrackEditorRun, WithAnOutsideEditorItIsReadOnlyAndShowsItsKeysAtOnce)
{
    DemoTree tree;
    writeDemo(tree, "N/A");
    Editor guard(tree);
    ASSERT_NE(guard.editor, nullptr);
    syncTestEditorSetKey(guard.editor, "cam.x", 0, 2.0f, 0);
    openEditor(tree);
    ASSERT_TRUE(syncTestEditorWaitRequests(guard.editor, 3, WAIT_MS)) << tree.output();
    enter("4");
    ASSERT_TRUE(tree.waitForOutput("Track editor: read-only: the outside editor owns the keys")) << tree.output();
    syncTestEditorSetKey(guard.editor, "cam.x", 0, 6.0f, 0);
    EXPECT_TRUE(tree.waitForOutput("probe x=6\n")) << "a key the outside editor set shows while paused";
    // The seek the editor makes while paused reaches the outside editor.
    key("Down", 3);
    ASSERT_TRUE(syncTestEditorWaitRows(guard.editor, 1, WAIT_MS));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (syncTestEditorRows(guard.editor).back() != 3 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(syncTestEditorRows(guard.editor).back(), 3);
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    EXPECT_EQ(tree.output().find("changed tracks on quitting"), std::string::npos) << "nothing was keyed here";
}

}  // namespace
