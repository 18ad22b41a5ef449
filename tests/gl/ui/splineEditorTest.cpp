/*
 * Draws, drags, undoes, saves and loads strokes in the spline editor and checks its slots, its
 * pixels and the bytes of its files. The helpers build on each other: moveTo places the pointer,
 * push queues key and button events, and frame advances the demo time, polls the input and updates
 * the editor, so nothing queued takes effect before the next frame. Each test works in a temporary
 * directory, because the editor writes draw1.dat and its successors relative to the working
 * directory. Drawing fills slots from 0 and leaves an empty current slot behind, while loading
 * leaves slot 0 empty and makes the last loaded stroke current.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileBytes.h"
#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/io/io.h"
#include "system/timer/timer.h"
#include "system/ui/editors/splineEditor.h"
#include "system/ui/input/inputSdl.h"
#include "xInput.h"
#include "tempTree.h"

namespace {

constexpr int CANVAS = 200;  // pixels of the test window, both ways
constexpr uint32_t WHITE = rgba(255, 255, 255, 255);
constexpr uint32_t BLACK = rgba(0, 0, 0, 255);

// Writes the bytes unchanged, in binary mode, replacing a file of that name.
void writeBytes(const std::string &name, const std::string &bytes)
{
    std::ofstream(name, std::ios::binary) << bytes;
}

// Counts the black pixels of the canvas.
int countBlack()
{
    int count = 0;
    // Looks at every second pixel both ways, 100 x 100 samples, so the result is a sample to be
    // compared with zero and not the full number of black pixels.
    for (int y = 0; y < CANVAS; y += 2) {
        for (int x = 0; x < CANVAS; x += 2) {
            count += glTestPixel(x, y) == BLACK;
        }
    }
    return count;
}

// The editor in a real window, driven by real SDL events through the input reader, saving
// into a temporary working directory.
class SplineEditor : public GlTest {
protected:
    SplineEditor() : GlTest(CANVAS, CANVAS) {}
    std::string savedDirectory;
    TempTree tree;
    std::string directory;
    // The demo time of the latest frame, in seconds; it only grows, and frame keeps the paused
    // clock at it.
    float now = 1.0f;

    void SetUp() override
    {
        GlTest::SetUp();
        timerInit(-1);
        timerPause();
        timerSetTime(now);
        splineEditorInit();
        char buffer[4096];
        // The old directory is read before the change, so that TearDown can return to it.
        ASSERT_NE(getcwd(buffer, sizeof(buffer)), nullptr);
        savedDirectory = buffer;
        directory = tree.root();
        ASSERT_EQ(chdir(directory.c_str()), 0);
        drainWindowEvents();
    }
    void TearDown() override
    {
        splineEditorDeinit();
        memoryDeinit();
        // Leaves the temporary directory before the tree member is destroyed, which happens after
        // TearDown; later tests also count on the old directory for relative paths.
        ASSERT_EQ(chdir(savedDirectory.c_str()), 0);
    }
    // Runs one editor frame after the input reader has taken the queued events.
    void frame()
    {
        // Each frame is a little later in demo time, so debounced controls fire again.
        now += 0.5f;
        // The time is set before the poll, because the reader debounces against it, and the poll
        // comes before the update, which works on the state the poll left.
        timerSetTime(now);
        ASSERT_EQ(inputPollEvents(), 0);
        splineEditorUpdate();
    }
    // Moves the mouse to x, y in window pixels from the bottom and waits until SDL reports it.
    // NOTE: the motion is sent to this window through the X server: warping the real pointer
    // would race with the windows of tests running beside this one.
    static void moveTo(int x, int y)
    {
        // X and SDL count y from the top and the editor from the bottom: y = 50 is sent as 150.
        ASSERT_TRUE(xSendMotionToOwnWindow(x, CANVAS - y));
        // Gives the X server up to 200 x 5 ms, one second, to deliver the motion. The events are
        // pumped but not taken from the queue, so the next frame still sees them.
        for (int i = 0; i < 200; i++) {
            SDL_PumpEvents();
            int sx = -1, sy = -1;
            SDL_GetMouseState(&sx, &sy);
            if (sx == x && sy == CANVAS - y) {
                return;
            }
            SDL_Delay(5);
        }
        ADD_FAILURE() << "the mouse never reached " << x << ", " << y;
    }
    // Queues one key event or one left button event, by type. A button event made here has no
    // position of its own, its x and y stay 0, so the pointer has to be placed with moveTo first.
    static void push(Uint8 type, SDLKey sym = SDLK_UNKNOWN)
    {
        SDL_Event event = {};
        event.type = type;
        if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
            event.key.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = sym;
        } else {
            event.button.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        }
        SDL_PushEvent(&event);
    }
    // Presses a key and releases it in one frame.
    void tap(SDLKey sym)
    {
        // Both events are in the queue before the one frame that reads them, so this also relies
        // on the reader keeping a press that is over by the end of the poll.
        push(SDL_KEYDOWN, sym);
        push(SDL_KEYUP, sym);
        frame();
    }
    // Draws a stroke: press at the first point, a frame at every point, release at the last.
    void stroke(const std::vector<std::pair<int, int>> &points)
    {
        // The pointer is in place before the button goes down, otherwise the stroke would start
        // where the last one ended. The list must hold at least one point; with just one, this is
        // a click without movement.
        moveTo(points[0].first, points[0].second);
        push(SDL_MOUSEBUTTONDOWN);
        frame();
        for (size_t i = 1; i < points.size(); i++) {
            moveTo(points[i].first, points[i].second);
            frame();
        }
        push(SDL_MOUSEBUTTONUP);
        frame();
    }
    // A horizontal stroke from x0 to x1 at y in steps of step pixels.
    void horizontalStroke(int x0, int x1, int y, int step)
    {
        std::vector<std::pair<int, int>> points;
        // The end x1 is part of the stroke only when the steps land on it: 20 to 50 in steps of 3
        // gives 11 positions, the last one 50.
        for (int x = x0; x <= x1; x += step) {
            points.push_back({x, y});
        }
        stroke(points);
    }
};

TEST_F(SplineEditor, DrawsAStrokeAsACurveWithPointsBeyondThePickRadius)
{
    horizontalStroke(20, 50, 60, 3);
    // The finished stroke in slot 0 and the empty slot 1, which is now current.
    EXPECT_EQ(splineEditorGetSplineCount(), 2);
    EXPECT_EQ(splineEditorGetCurrentSpline(), 1);
    // Of the positions 3 pixels apart, 23 is too close to 20 and dropped, 26 is 6 away and kept,
    // and so on: every second one of the 11 remains.
    ASSERT_EQ(splineEditorGetPointCount(0), 6) << "points 4 pixels or closer to the last one are dropped";
    float expected[] = {20, 26, 32, 38, 44, 50};
    for (int k = 0; k < 6; k++) {
        EXPECT_EQ(splineEditorGetPoint(0, k)->x, expected[k]);
        EXPECT_EQ(splineEditorGetPoint(0, k)->y, 60);
    }
    horizontalStroke(20, 160, 100, 20);
    EXPECT_EQ(glTestPixel(90, 100), BLACK) << "the curve";
    // Ten pixels above the curve is far enough to be clear of its width.
    EXPECT_EQ(glTestPixel(90, 110), WHITE);
    EXPECT_EQ(glTestPixel(35, 60), BLACK);
    EXPECT_EQ(glTestPixel(100, 30), WHITE);
}

TEST_F(SplineEditor, AClickWithoutMovementAddsNoStroke)
{
    horizontalStroke(20, 100, 40, 20);
    horizontalStroke(20, 100, 80, 20);
    horizontalStroke(20, 100, 120, 20);
    stroke({{100, 160}});
    EXPECT_EQ(splineEditorGetStrokeCount(), 3) << "the help counts three strokes";
    EXPECT_EQ(splineEditorGetSplineCount(), 4) << "three strokes and the empty current slot";
    EXPECT_EQ(splineEditorGetPointCount(3), 0);
    moveTo(10, 10);
    // Holding Shift shows the points as well as the curves, so a point left by the click would
    // become visible.
    push(SDL_KEYDOWN, SDLK_LSHIFT);
    frame();
    EXPECT_EQ(glTestPixel(100, 160), WHITE) << "no point was left where the click was";
    push(SDL_KEYUP, SDLK_LSHIFT);
    // After Ctrl+Z steps back to the last stroke, a click does not add a point to it either.
    push(SDL_KEYDOWN, SDLK_LCTRL);
    tap(SDLK_z);
    push(SDL_KEYUP, SDLK_LCTRL);
    // The release of Ctrl needs a frame of its own before the click, since a press with Ctrl held
    // picks points instead of drawing.
    frame();
    stroke({{150, 170}});
    // The five points of the third stroke, at x 20, 40, 60, 80 and 100, are unchanged.
    EXPECT_EQ(splineEditorGetPointCount(2), 5);
    EXPECT_EQ(splineEditorGetStrokeCount(), 3);
}

TEST_F(SplineEditor, AStrokeStartsWhereTheButtonWentDownWithNoMotionBefore)
{
    // A press straight after the window opened: SDL has seen no motion and knows no pointer position.
    ASSERT_TRUE(xSendButtonToOwnWindow(120, CANVAS - 50, true));
    // The press comes through the X server, so it needs time to arrive; moveTo can't be used to
    // wait here, as it would supply the very motion that the test leaves out.
    SDL_Delay(100);
    frame();
    moveTo(160, 50);
    frame();
    ASSERT_TRUE(xSendButtonToOwnWindow(160, CANVAS - 50, false));
    SDL_Delay(100);
    frame();
    // One point from the press at 120 and one from the move to 160; the release at the same place
    // adds none.
    ASSERT_EQ(splineEditorGetPointCount(0), 2);
    EXPECT_EQ(splineEditorGetPoint(0, 0)->x, 120);
    EXPECT_EQ(splineEditorGetPoint(0, 0)->y, 50);
    EXPECT_EQ(splineEditorGetPoint(0, 1)->x, 160);
    EXPECT_EQ(splineEditorGetSplineCount(), 2) << "the release ended the stroke";
}

TEST_F(SplineEditor, CtrlDragsAPointUntilCtrlIsReleased)
{
    stroke({{20, 60}, {60, 60}, {100, 60}});
    // The pointer misses the point at 60, 60 by 3 and 5 pixels, which is still near enough to pick
    // it.
    moveTo(63, 55);
    push(SDL_KEYDOWN, SDLK_LCTRL);
    push(SDL_MOUSEBUTTONDOWN);
    frame();
    moveTo(60, 120);
    frame();
    // The picked point jumps to the pointer and the first miss is not kept: it lands on 60, 120
    // and not on 57, 125.
    EXPECT_EQ(splineEditorGetPoint(0, 1)->x, 60);
    EXPECT_EQ(splineEditorGetPoint(0, 1)->y, 120);
    // Looks 3 pixels off the centre both ways, where the marker of the point reaches but the thin
    // lines through it need not.
    EXPECT_EQ(glTestPixel(63, 123), rgba(255, 0, 0)) << "the picked point is shown in red";
    EXPECT_EQ(splineEditorGetPointCount(1), 0) << "Ctrl held adds no points";
    push(SDL_MOUSEBUTTONUP);
    push(SDL_KEYUP, SDLK_LCTRL);
    frame();
    // Moves on after the release to show that the point no longer follows.
    moveTo(60, 30);
    frame();
    EXPECT_EQ(splineEditorGetPoint(0, 1)->y, 120) << "released Ctrl drops the point where it is";
    EXPECT_EQ(glTestPixel(60, 120), BLACK) << "the curve passes through the moved point";
    EXPECT_EQ(glTestPixel(60, 60), WHITE);
}

TEST_F(SplineEditor, UndoStepsBackThenRemovesTheLastStroke)
{
    horizontalStroke(20, 100, 40, 20);
    horizontalStroke(20, 100, 80, 20);
    EXPECT_EQ(glTestPixel(60, 80), BLACK);
    push(SDL_KEYDOWN, SDLK_LCTRL);
    tap(SDLK_z);
    // The first undo removes no points: it drops the empty slot 2 and makes the last stroke
    // current again, with its five points.
    EXPECT_EQ(splineEditorGetCurrentSpline(), 1);
    EXPECT_EQ(splineEditorGetSplineCount(), 2);
    EXPECT_EQ(splineEditorGetPointCount(1), 5);
    tap(SDLK_z);
    // The second undo empties slot 1 and steps back to slot 0, so one stroke is left and it is the
    // current one.
    EXPECT_EQ(splineEditorGetCurrentSpline(), 0);
    EXPECT_EQ(splineEditorGetSplineCount(), 1);
    EXPECT_EQ(splineEditorGetPointCount(1), 0);
    // Ctrl shows the control polygon in place of the curves, so it is released and a frame drawn
    // before the pixels are checked.
    push(SDL_KEYUP, SDLK_LCTRL);
    frame();
    EXPECT_EQ(glTestPixel(60, 80), WHITE);
    EXPECT_EQ(glTestPixel(60, 40), BLACK);
}

TEST_F(SplineEditor, SavesAndReloadsTheSameBytes)
{
    horizontalStroke(20, 60, 40, 20);
    // Each Page Up widens the line by one, from 3 to 5 for the second stroke; the first keeps the
    // width it was drawn with.
    tap(SDLK_PAGEUP);
    tap(SDLK_PAGEUP);
    stroke({{20, 100}, {30, 110}});
    logCaptureStart();
    tap(SDLK_F1);
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("draw1.dat saved again"), std::string::npos) << log;
    std::string expected;
    // A record is the number of points, the line width and then the points. The first point is
    // absolute and each later one is stored as the previous minus the current: x 20, 40, 60
    // becomes 20, -20, -20.
    putWord(&expected, 3);
    putWord(&expected, 3);
    for (float value : {20.0f, 40.0f, -20.0f, 0.0f, -20.0f, 0.0f}) {
        putFloat(&expected, value);
    }
    putWord(&expected, 2);
    putWord(&expected, 5);
    // From 20, 100 to 30, 110 the stored difference is -10 both ways.
    for (float value : {20.0f, 100.0f, -10.0f, -10.0f}) {
        putFloat(&expected, value);
    }
    std::string saved = readFileBytes("draw1.dat");
    EXPECT_EQ(saved, expected);
    EXPECT_NE(access("draw1.dat.tmp", F_OK), 0) << "the temporary file is renamed";

    splineEditorInit();
    splineEditorLoad("draw1.dat");
    // Slot 0 stays empty and the two strokes are in slots 1 and 2, which is why the width of the
    // second is read from slot 2.
    EXPECT_EQ(splineEditorGetSplineCount(), 3);
    EXPECT_EQ(splineEditorGetCurrentSpline(), 2);
    EXPECT_EQ(splineEditorGetLineWidth(2), 5);
    EXPECT_STREQ(splineEditorGetMessage(), "Loaded 2 strokes from 'draw1.dat'");
    // Page Down changes the width for drawing, not that of the loaded stroke, so the saves below
    // still have to give the same bytes.
    tap(SDLK_PAGEDOWN);
    EXPECT_EQ(splineEditorGetLineWidth(2), 5) << "a loaded stroke keeps its width until it is drawn on";
    logCaptureStart();
    tap(SDLK_F1);
    // F1 writes over the current file, F2 goes on to a new number.
    tap(SDLK_F2);
    log = logCaptureStop();
    EXPECT_NE(log.find("draw1.dat saved again"), std::string::npos) << "the loaded file is this run's: " << log;
    EXPECT_NE(log.find("Saved and created a new file draw2.dat"), std::string::npos) << log;
    EXPECT_EQ(readFileBytes("draw1.dat"), expected);
    EXPECT_EQ(readFileBytes("draw2.dat"), expected);
}

TEST_F(SplineEditor, WithADataFolderFilesGoToItsSplinesFolder)
{
    ASSERT_EQ(mkdir("demo", 0755), 0);
    ASSERT_EQ(setDataPath("demo"), 1);
    // Starts the editor afresh now that the data path is set. The folder demo/splines does not
    // exist yet, so the save has to make it.
    splineEditorInit();
    horizontalStroke(20, 60, 40, 20);
    logCaptureStart();
    tap(SDLK_F1);
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("draw1.dat saved again"), std::string::npos) << log;
    EXPECT_NE(access("draw1.dat", F_OK), 0) << "nothing in the working directory";
    std::string saved = readFileBytes("demo/splines/draw1.dat");
    // Two words of 4 bytes and three points of two 4-byte floats: 8 + 24 = 32 bytes.
    EXPECT_EQ(saved.size(), 8u + 8u * 3u) << "one stroke of three points, in the folder made for it";
    splineEditorInit();
    splineEditorLoad("data/splines/draw1.dat");
    EXPECT_EQ(splineEditorGetSplineCount(), 2) << "scripts' name for the file finds it";
    // The data path outlives the test, so it is cleared for the tests that run after this one in
    // the same process.
    clearDataPath();
}

TEST_F(SplineEditor, TheFirstSaveKeepsADrawingFromAnEarlierSession)
{
    // Two names are taken, so the save has to look past draw2.dat for the first free one.
    writeBytes("draw1.dat", "earlier");
    writeBytes("draw2.dat", "earlier too");
    horizontalStroke(20, 60, 40, 20);
    logCaptureStart();
    tap(SDLK_F1);
    std::string log = logCaptureStop();
    EXPECT_EQ(readFileBytes("draw1.dat"), "earlier");
    EXPECT_EQ(readFileBytes("draw2.dat"), "earlier too");
    EXPECT_EQ(readFileBytes("draw3.dat").size(), 8u + 8 * 3);
    EXPECT_NE(log.find("draw1.dat is from an earlier session: saved as draw3.dat instead"), std::string::npos) << log;
    EXPECT_EQ(splineEditorGetFileNumber(), 3);
    horizontalStroke(20, 60, 80, 20);
    logCaptureStart();
    tap(SDLK_F1);
    log = logCaptureStop();
    EXPECT_NE(log.find("draw3.dat saved again"), std::string::npos) << log;
    // The second save writes the whole drawing over draw3.dat, which is now this session's own:
    // two records of 32 bytes.
    EXPECT_EQ(readFileBytes("draw3.dat").size(), 2 * (8u + 8 * 3));
}

TEST_F(SplineEditor, NothingDrawnSavesNothing)
{
    logCaptureStart();
    tap(SDLK_F1);
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("Nothing to save in \"draw1.dat\": draw a stroke first"), std::string::npos) << log;
    // Not even an empty file is left, which a later session would take for an earlier drawing.
    EXPECT_NE(access("draw1.dat", F_OK), 0);
}

TEST_F(SplineEditor, AFailedSaveKeepsTheFileOnDisk)
{
    horizontalStroke(20, 60, 40, 20);
    tap(SDLK_F1);
    std::string before = readFileBytes("draw1.dat");
    ASSERT_EQ(before.size(), 8u + 8 * 3);
    // The save writes draw1.dat.tmp first and renames it. A directory of that name makes the
    // opening fail, so the save stops before it touches draw1.dat.
    ASSERT_EQ(mkdir("draw1.dat.tmp", 0755), 0) << "a directory where the temporary file would go";
    horizontalStroke(20, 60, 80, 20);
    logCaptureStart();
    tap(SDLK_F1);
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: Couldn't open file \"draw1.dat\" for writing!"), std::string::npos) << log;
    EXPECT_EQ(readFileBytes("draw1.dat"), before);
}

TEST_F(SplineEditor, RefusesStrokesAndRecordsBeyondTheLastSlot)
{
    std::string records;
    // As many one-point records as there are slots; since loading leaves slot 0 empty, 1023 of
    // them fit and the last is refused.
    for (int i = 0; i < SPLINE_EDITOR_SLOTS; i++) {
        putWord(&records, 1);
        putWord(&records, 3);
        putFloat(&records, 150);
        putFloat(&records, 20);
    }
    writeBytes("full.dat", records);
    logCaptureStart();
    splineEditorLoad("full.dat");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: Spline file 'full.dat': 1 of its 1024 strokes refused, the editor holds 1024"),
              std::string::npos)
        << log;
    EXPECT_EQ(splineEditorGetSplineCount(), SPLINE_EDITOR_SLOTS);
    EXPECT_EQ(splineEditorGetCurrentSpline(), SPLINE_EDITOR_SLOTS - 1);
    // No empty slot is left to draw in, so the stroke goes on from the current one: its loaded
    // point and two new ones make 3.
    stroke({{20, 40}, {60, 40}});
    EXPECT_EQ(splineEditorGetPointCount(SPLINE_EDITOR_SLOTS - 1), 3) << "the last loaded stroke grows";
    logCaptureStart();
    // The last slot is finished now and there is no next one. The refusal is logged once for the
    // whole stroke, although the button is held over several frames.
    stroke({{20, 80}, {60, 80}});
    log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "All 1024 strokes are used: stroke refused"), 1) << log;
    EXPECT_NE(std::string(splineEditorGetMessage()).find("All 1024 strokes are used"), std::string::npos);
    EXPECT_EQ(splineEditorGetPointCount(SPLINE_EDITOR_SLOTS - 1), 3);
    EXPECT_EQ(splineEditorGetSplineCount(), SPLINE_EDITOR_SLOTS);
    EXPECT_EQ(glTestPixel(40, 80), WHITE);
    push(SDL_KEYDOWN, SDLK_LCTRL);
    // The first undo steps back to the last stroke and the second removes it, which makes slot
    // 1022 current.
    tap(SDLK_z);
    tap(SDLK_z);
    push(SDL_KEYUP, SDLK_LCTRL);
    frame();
    EXPECT_EQ(splineEditorGetCurrentSpline(), SPLINE_EDITOR_SLOTS - 2);
    stroke({{20, 80}, {60, 80}});
    // Slot 1022 also held one loaded point, so two more make 3 here as well.
    EXPECT_EQ(splineEditorGetPointCount(SPLINE_EDITOR_SLOTS - 2), 3) << "after an undo strokes are taken again";
}

// A point count that can't be right, or no data at all, refuses the whole file, unlike a bad
// record of readable length, which is skipped alone.
TEST_F(SplineEditor, ARefusedFileLeavesTheEditorEmpty)
{
    std::string negative;
    // Stores the bit pattern of -5; the loader reads the word as signed and names that number in
    // its message.
    putWord(&negative, (uint32_t)-5);
    putWord(&negative, 3);
    writeBytes("negative.dat", negative);
    struct Case {
        const char *path, *reason;
    } cases[] = {{"negative.dat", "point count of -5"}, {"missing.dat", "missing or empty"}};
    for (const Case &c : cases) {
        splineEditorInit();
        logCaptureStart();
        splineEditorLoad(c.path);
        std::string log = logCaptureStop();
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("Spline file '") + c.path + "' can't be edited: the editor starts without it"),
                  std::string::npos)
            << log;
        // One slot without points is the state of an editor that has just started.
        EXPECT_EQ(splineEditorGetSplineCount(), 1);
        EXPECT_EQ(splineEditorGetPointCount(0), 0);
    }
}

// One record: width, then the points as the file stores them (the first absolute, then differences).
std::string record(int32_t width, const std::vector<float> &stored)
{
    std::string bytes;
    // Two floats make a point, so stored must hold an even number of them; an empty list gives a
    // record with a point count of 0.
    putWord(&bytes, (uint32_t)(stored.size() / 2));
    // The cast keeps the bits of a negative width, so the cases can write one to the file.
    putWord(&bytes, (uint32_t)width);
    for (float value : stored) {
        putFloat(&bytes, value);
    }
    return bytes;
}

// Each file has a bad record between two good ones. The good ones must load, and because saving
// them over draw1.dat would lose the bad one, F1 has to pick a new file.
TEST_F(SplineEditor, RecordsThatWouldNotBeSavedAsTheyAreAreRefusedAndTheFileIsKept)
{
    const float nan = std::nanf(""), inf = INFINITY;
    std::string good = record(4, {20, 100, -100, 0});
    // Some values are finite but change on the way through the editor. 1e8 - 0.25 rounds back to
    // 1e8 as a float, so the difference would be saved as 0. Likewise 20 - (-0.0) is 20, and 20 -
    // 20 is saved as +0.0, whose bytes differ from those of -0.0.
    struct Case {
        std::string bad, reason;
    } cases[] = {
        {record(0, {20, 40, -10, 0}), "record 2, because its line width 0 is outside 1 to 16777216"},
        {record(-3, {20, 40, -10, 0}), "its line width -3 is outside 1 to 16777216"},
        {record((1 << 24) + 1, {20, 40, -10, 0}), "its line width 16777217 is outside 1 to 16777216"},
        {record(3, {nan, 40, -10, 0}), "point 1 is not a finite number"},
        {record(3, {20, 40, -inf, 0}), "point 2 is not a finite number"},
        {record(3, {3e38f, 40, -3e38f, 0}), "point 2 is not a finite number"},  // 6e38 is past the float range
        {record(3, {1e8f, 40, 0.25f, 0}), "point 2 would not be saved as the file has it"},
        {record(3, {20, 40, -0.0f, 0}), "point 2 would not be saved as the file has it"},
        {record(3, {}), "it has no points"},
    };
    for (const Case &c : cases) {
        debugFlushRepeats();  // each case expects its own lines, not a count of the last case's
        splineEditorInit();
        std::string file = good + c.bad + good;
        writeBytes("draw1.dat", file);
        logCaptureStart();
        splineEditorLoad("draw1.dat");
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, "ERROR: Spline file 'draw1.dat': 1 of its 3 records refused; the first, record 2,"),
                  1) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.reason << "\n" << log;
        EXPECT_NE(log.find("'draw1.dat' was not loaded whole: F1 saves to a new file and leaves it as it is"),
                  std::string::npos)
            << log;
        // The records before and after the refused one are both there.
        EXPECT_EQ(splineEditorGetStrokeCount(), 2) << c.reason;
        logCaptureStart();
        tap(SDLK_F1);
        log = logCaptureStop();
        EXPECT_EQ(readFileBytes("draw1.dat"), file) << c.reason;
        EXPECT_EQ(readFileBytes("draw2.dat"), good + good) << c.reason;
        EXPECT_NE(log.find("draw1.dat was not loaded whole: saved as draw2.dat instead, draw1.dat is unchanged"),
                  std::string::npos)
            << log;
        // Frees the name, as the next case expects its new file to be draw2.dat again.
        remove("draw2.dat");
    }
}

TEST_F(SplineEditor, TheLargestStrokeIsEvaluatedOnceAndDrawnWithinAFrame)
{
    // One stroke of the most points a file may hold, zig-zagging over the whole canvas.
    std::string file;
    putWord(&file, SPLINE_POINTS_MAX);
    putWord(&file, 3);
    // The steps 7 and 13 modulo 180 keep both coordinates from 10 to 189, inside the canvas: point
    // 0 is 10, 10 and point 1 is 17, 23. Small whole numbers are exact as floats, so the
    // differences lose nothing when they are saved again.
    auto at = [](int k) { return std::make_pair((float)(10 + (k * 7) % 180), (float)(10 + (k * 13) % 180)); };
    putFloat(&file, at(0).first);
    putFloat(&file, at(0).second);
    // Stored as previous minus current, the first difference being -7, -13.
    for (int k = 1; k < SPLINE_POINTS_MAX; k++) {
        putFloat(&file, at(k - 1).first - at(k).first);
        putFloat(&file, at(k - 1).second - at(k).second);
    }
    writeBytes("large.dat", file);
    splineEditorLoad("large.dat");
    // The stroke is in slot 1, as loading leaves slot 0 empty.
    ASSERT_EQ(splineEditorGetPointCount(1), SPLINE_POINTS_MAX);
    frame();  // the curve is evaluated once, here
    struct Case {
        const char *name;
        // The key held while the frames are timed, which selects what is drawn; SDLK_UNKNOWN
        // stands for none.
        SDLKey held;
    } cases[] = {{"curve", SDLK_UNKNOWN}, {"curve and points", SDLK_LSHIFT}, {"control polygon", SDLK_LCTRL}};
    for (const Case &c : cases) {
        if (c.held != SDLK_UNKNOWN) {
            push(SDL_KEYDOWN, c.held);
        }
        // Takes the key press and the switch of the view before the clock starts, so the timing
        // covers repeated frames alone.
        frame();
        auto start = std::chrono::steady_clock::now();
        constexpr int FRAMES = 5;
        for (int i = 0; i < FRAMES; i++) {
            frame();
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // NOTE: an empty frame takes about 100 ms in the sanitizer build on a busy machine; evaluating
        // and drawing every sample of this stroke each frame took seconds.
        EXPECT_LT(ms / FRAMES, 1000) << c.name << ": milliseconds per frame";
        if (c.held != SDLK_UNKNOWN) {
            // Released and read before the next case, so that no two keys are held together.
            push(SDL_KEYUP, c.held);
            frame();
        }
    }
    EXPECT_NE(countBlack(), 0) << "the stroke is drawn";
    tap(SDLK_F1);
    // The timed frames and held keys have moved no point, so the save gives back the loaded bytes.
    EXPECT_EQ(readFileBytes("draw1.dat"), file) << "the key was answered and the stroke saved as it was read";
}

}  // namespace
