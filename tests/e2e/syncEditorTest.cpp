/*
 * Runs the demo on a small probe script and checks, from its printed lines and its track files,
 * how tool mode works with an outside sync editor and without one. A test writes the script first,
 * then starts the editor if it needs one, and starts the demo last, because the run has to be
 * given the editor's port. The probe prints a line only when its text changes, so a seek or a new
 * key is confirmed by waiting for the line it must cause. Tool mode runs are ended with SIGTERM
 * and must still exit with status 0, after which the final log and files are compared.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <string>

#include "demoRun.h"
#include "logCapture.h"
#include "syncTestEditor.h"

namespace fs = std::filesystem;

namespace {

constexpr int WAIT_MS = 20000;

// A demo whose one effect prints the value of track probe.v and the music's play time when either changes.
void writeProbeDemo(const DemoTree &tree, const char *length)
{
    // The length is spliced between two raw strings and lands inside the script's quotes. The
    // script text itself must not contain a closing parenthesis followed by a double quote, which
    // would end the raw string early. The scene lasts until 9:00, well past the lengths used here.
    tree.write("data/js/engine.js", std::string(R"(
var Utils = { debugPrintStackTrace: function () {} };
var probe = null, shown = "";
var Effect = {
    init: function (n) { probe = syncEditorGetTrack("probe.v"); },
    run: function (n) {
        var text = "probe v=" + syncEditorGetTrackCurrentValue(probe.ptr) + " music=" + soundGetSongCurrentPlayTime();
        if (text != shown) { shown = text; debugPrint(text); }
    },
    deinit: function (n) {}
};
var Settings = {
    processDemoScript: function () {
        setPlaylistMusic("data/music/harbor.ogg");
        setPlaylistLength(")") + length + R"(");
        syncEditorSetRowsPerBeat(4);
    },
    processPlayer: function () {
        addPlayerEffect("probe", "data/js/probe.js");
        addPlayerScene("", "probe", "probe", "0:00", "9:00");
    }
};)");
    tree.write("data/js/probe.js", "var probeFile = 1;");
    fs::create_directories(tree.path("data/music"));
    fs::create_directories(tree.path("data/sync"));
    // A test may write the demo twice into one tree to change its length; without
    // overwrite_existing the second copy would throw because the file is already there.
    fs::copy_file(std::string(SOURCE_DIR) + "/data/music/harbor.ogg", tree.path("data/music/harbor.ogg"),
                  fs::copy_options::overwrite_existing);
}

// The test editor on a free port, which the tree's runs are given; stopped when the test ends.
struct Editor {
    SyncTestEditor *editor;
    // Build this after the tree and before the tree's start. When the editor fails to start, the
    // port stays unset and the pointer null, which a constructor cannot report with ASSERT, so the
    // tests check it themselves.
    explicit Editor(DemoTree &tree) : editor(syncTestEditorStart(0))
    {
        if (editor) {
            tree.setSyncPort(syncTestEditorGetPort(editor));
        }
    }
    ~Editor() { syncTestEditorStop(editor); }
};

// The size of a file, or -1 when it is missing.
long fileSize(const std::string &path)
{
    // The overload with an error code does not throw, so a loop can poll for a file that has not
    // been written yet.
    std::error_code error;
    auto size = fs::file_size(path, error);
    return error ? -1 : (long)size;
}

TEST(SyncEditorRun, ToolModeFollowsTheEditorAndSavesWhatThePlayerThenPlays)
{
    DemoTree tree;
    writeProbeDemo(tree, "N/A");
    Editor guard(tree);
    SyncTestEditor *editor = guard.editor;
    ASSERT_NE(editor, nullptr);
    // Both keys are set before the demo starts, so the editor already holds them when the track is
    // requested.
    syncTestEditorSetKey(editor, "probe.v", 0, 3.0f, 0);
    syncTestEditorSetKey(editor, "probe.v", 40, 7.0f, 0);
    tree.start({"--tool", "--noMenu", "--resolution", "64x64"});
    ASSERT_TRUE(syncTestEditorWaitRequests(editor, 1, WAIT_MS)) << tree.output();
    EXPECT_NE(tree.output().find("Connected to GNU Rocket. server:'127.0.0.1:" + std::to_string(tree.syncPort()) + "'"),
              std::string::npos);

    // Pausing comes before the seek so that the music stands still at an exact time. At 8 rows a
    // second, row 40 is 5 s, row 41 is 5.125 s and row 60 is 7.5 s. The newline in the expected
    // text keeps "music=5" from matching "music=5.125".
    syncTestEditorPause(editor, 1);
    syncTestEditorSetRow(editor, 40);
    EXPECT_TRUE(tree.waitForOutput("probe v=7 music=5\n")) << "the seek moved clock, music and values";
    // This replaces the 7 at row 40. No key follows it yet, so row 41 also reads 9.
    syncTestEditorSetKey(editor, "probe.v", 40, 9.0f, 0);
    syncTestEditorSetRow(editor, 41);
    EXPECT_TRUE(tree.waitForOutput("probe v=9 music=5.125\n")) << tree.output();

    std::string file = tree.path("data/sync/sync_probe.v.track");
    syncTestEditorSave(editor);
    // The save is carried out by the other process, so the file is polled for up to 5 seconds. A
    // track file is 4 bytes plus 9 for each key: 22 bytes for two keys, 31 for three.
    for (int i = 0; i < 100 && fileSize(file) != 22; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(fileSize(file), 22);
    // This key is set after the requested save, so only the save at shutdown can bring the file to
    // 31 bytes.
    syncTestEditorSetKey(editor, "probe.v", 60, 11.0f, 0);
    syncTestEditorSetRow(editor, 60);
    EXPECT_TRUE(tree.waitForOutput("probe v=11 music=7.5\n"));
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    EXPECT_EQ(fileSize(file), 31) << "shutdown saves the last keys";
    EXPECT_EQ(countOccurrences(tree.output(), "ERROR:"), 0) << tree.output();

    writeProbeDemo(tree, "0:08");
    // The same tree is played without tool mode, so the values come from the saved file. From 0:05
    // to the end at 0:08 the run covers rows 40 to 64 and passes the key at row 60; the
    // overwritten 7 must not appear.
    DemoResult player = tree.run({"--noMenu", "--changePosition", "0:05", "--resolution", "64x64", "--verbose"});
    EXPECT_EQ(player.status, 0);
    EXPECT_NE(player.output.find("probe v=9 music="), std::string::npos) << player.output;
    EXPECT_NE(player.output.find("probe v=11 music="), std::string::npos);
    EXPECT_EQ(player.output.find("probe v=7"), std::string::npos);
    EXPECT_EQ(player.output.find("Could not connect"), std::string::npos) << "the player does not look for an editor";
}

TEST(SyncEditorRun, LoopJumpsMoveTheEditorRowAndTheMusicBack)
{
    DemoTree tree;
    writeProbeDemo(tree, "N/A");
    Editor guard(tree);
    SyncTestEditor *editor = guard.editor;
    ASSERT_NE(editor, nullptr);
    // 120 beats per minute at 4 rows per beat: 8 rows a second, so the loop is rows 8 to 16.
    tree.start({"--tool", "--noMenu", "--resolution", "64x64", "--loop", "0:01:0:02"});
    ASSERT_TRUE(syncTestEditorWaitRequests(editor, 1, WAIT_MS)) << tree.output();
    // Three jumps logged: the row and the music of the first two have surely reached editor and log.
    for (int i = 0; i < 1000 && countOccurrences(tree.output(), "Loop end reached") < 3; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    std::vector<int> rows = syncTestEditorRows(editor);
    int rowJumps = 0;
    // Starts at the second row heard, since each row is compared with the one before it and the
    // first may precede the loop.
    for (size_t i = 1; i < rows.size(); i++) {
        EXPECT_GE(rows[i], 8) << "every row the editor hears is in the loop";
        EXPECT_LE(rows[i], 16);
        // Adds 1 for a fall from the loop's end to its start. Row 15 is accepted as the end
        // because row 16 need not be reported before the jump.
        rowJumps += rows[i] == 8 && rows[i - 1] >= 15;
    }
    EXPECT_GE(rowJumps, 2) << tree.output();
    // The music's play time falls back to the loop start with each jump.
    std::istringstream lines(tree.output());
    std::string line;
    float previous = 0;
    int musicJumps = 0;
    while (std::getline(lines, line)) {
        float value = 0, music = 0;
        // Other log lines do not yield both numbers and are skipped, so previous is the last music
        // time the probe printed.
        if (sscanf(line.c_str(), "probe v=%f music=%f", &value, &music) == 2) {
            // Times of 1.98 and then 1.01 count as a jump. The starting value 0 keeps the first
            // probe line from counting.
            musicJumps += previous >= 1.9f && music >= 1.0f && music < 1.1f;
            previous = music;
        }
    }
    EXPECT_GE(musicJumps, 2) << tree.output();
}

TEST(SyncEditorRun, ToolModeWithoutEditorPlaysTheTrackFilesAndHoldsAtTheEnd)
{
    DemoTree tree;
    writeProbeDemo(tree, "0:01");
    // The explicit length is needed because the bytes contain zeros, at the first of which a plain
    // C string would end.
    tree.write("data/sync/sync_probe.v.track", std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x00", 13));
    tree.start({"--tool", "--noMenu", "--resolution", "64x64"});
    // Tool mode holds the demo at its end, paused, for the author to go on; a released run ends.
    ASSERT_TRUE(tree.waitForOutput("Demo end reached: held there, paused (tool mode)")) << tree.output();
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    EXPECT_NE(tree.output().find("WARNING: Could not connect to GNU Rocket. server:'127.0.0.1:" +
                                 std::to_string(tree.syncPort()) + "'"),
              std::string::npos)
        << tree.output();
    EXPECT_NE(tree.output().find("probe v=1 music="), std::string::npos);
    DemoResult released = tree.run({"--noMenu", "--resolution", "64x64"});
    EXPECT_EQ(released.status, 0) << released.output;
    EXPECT_EQ(released.output.find("Demo end reached"), std::string::npos) << released.output;
}

TEST(SyncEditorRun, ToolModeAgainstAnEditorWithoutKeysLeavesTheTrackFilesAlone)
{
    DemoTree tree;
    writeProbeDemo(tree, "N/A");
    // The length is given here too, for the zeros inside. The same bytes go to a track the script
    // uses and to one it never asks for.
    std::string keys("\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x01\x0a\x00\x00\x00\x00\x00\x20\x41\x00", 22);
    tree.write("data/sync/sync_probe.v.track", keys);
    tree.write("data/sync/sync_other.track", keys);
    Editor guard(tree);
    ASSERT_NE(guard.editor, nullptr);
    tree.start({"--tool", "--noMenu", "--resolution", "64x64"});
    ASSERT_TRUE(syncTestEditorWaitRequests(guard.editor, 1, WAIT_MS)) << tree.output();
    // The blank after the 0 keeps a value such as 0.5 from matching.
    EXPECT_TRUE(tree.waitForOutput("probe v=0 ")) << "the editor holds no keys";
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    std::ifstream probe(tree.path("data/sync/sync_probe.v.track"), std::ios::binary);
    std::stringstream bytes;
    bytes << probe.rdbuf();
    // Compares the content, since a rewrite with other values could leave the size at 22.
    EXPECT_EQ(bytes.str(), keys) << "shutdown writes no track the editor left alone";
    EXPECT_EQ(fileSize(tree.path("data/sync/sync_other.track")), 22);
}

TEST(SyncEditorRun, HostileEditorNeverStopsTheDemo)
{
    DemoTree tree;
    writeProbeDemo(tree, "N/A");
    Editor guard(tree);
    SyncTestEditor *editor = guard.editor;
    ASSERT_NE(editor, nullptr);
    tree.start({"--tool", "--noMenu", "--resolution", "64x64"});
    ASSERT_TRUE(syncTestEditorWaitRequests(editor, 1, WAIT_MS)) << tree.output();
    const unsigned char badKey[] = {0x00, 0, 0, 0, 0, 0, 0, 0, 1, 0x3f, 0x80, 0, 0, 0xee};
    syncTestEditorSendRaw(editor, badKey, sizeof(badKey));
    // A further connection shows that the demo dropped the old one after the refused command and
    // came back. The next bytes wait for that, so they go out on the new connection.
    ASSERT_TRUE(syncTestEditorWaitConnections(editor, 2, WAIT_MS)) << tree.output();
    ASSERT_TRUE(syncTestEditorWaitRequests(editor, 1, WAIT_MS));
    const unsigned char junk[] = {0x01, 0xff, 0xff, 0xff, 0xff, 0x80, 0, 0, 0, 0x09, 0x42};
    syncTestEditorSendRaw(editor, junk, sizeof(junk));
    ASSERT_TRUE(syncTestEditorWaitConnections(editor, 3, WAIT_MS)) << tree.output();
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    std::string log = tree.output();
    // With one track only index 0 exists, so this command gets past the track check and is refused
    // for its type, the last byte 0xee, which is 238. The second command is refused for its track.
    EXPECT_NE(log.find("ERROR: Editor command set key refused (no such interpolation type): track:0 row:1 value:1 "
                       "type:238; 1 tracks"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: Editor command delete key refused (no such track): track:4294967295 row:-2147483648; "
                       "1 tracks"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("System deinitialized successfully"), std::string::npos);
}

}  // namespace
