/*
 * Runs the engine's sync editor against a test editor living in the same process and checks what
 * crosses the connection in both directions. The fixture builds a temporary demo tree and a paused
 * clock at 120 beats per minute. Most tests then connect, change something on the editor's side or
 * on the clock, and call syncEditorUpdate(), because messages take effect only when a frame is
 * run. Results are read from the clock, the track values, the captured log, the editor's record of
 * requests and rows, or the track files on disk.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "demoRun.h"
#include "fileBytes.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "syncTestEditor.h"
#include "tempTree.h"
#include "system/debug/debug.h"
#include "system/io/io.h"
#include "system/player/player.h"
#include "system/rocket/device.h"
#include "system/rocket/synceditor.h"
#include "system/timer/timer.h"

namespace fs = std::filesystem;

namespace {

// Upper bound in milliseconds for each wait on the other side; a wait whose condition holds
// returns sooner, so only failures take this long.
constexpr int WAIT_MS = 5000;

// The sync editor in tool mode against the test editor on a free port, handed to it as the engine's
// environment variable.
class SyncEditorPortTest : public testing::Test {
protected:
    TempTree tree;
    std::string start;
    // Stays null in tests that start no editor, and TearDown() passes it on as it is.
    SyncTestEditor *editor = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        resetEngineModules(0);
        setToolMode(1);
        start = tree.root() + "/";
        fs::create_directories(start + "data/sync");
        // The last path component stands for the program, so the tree's root becomes the start
        // directory and track files are looked for in data/sync below it.
        ASSERT_EQ(setStartPath((start + "demoengine").c_str()), 0);
        timerInit(-1);
        timerPause();
        // At 120 beats per minute a second holds two beats, so row = seconds * 2 * rows per beat.
        // The expected rows and times below rest on this.
        timerSetBeatsPerMinute(120);
    }
    void TearDown() override
    {
        syncEditorDeinit();
        syncTestEditorStop(editor);
        // The environment belongs to the whole process, so a port left set would reach the next
        // test.
        unsetenv(SYNC_EDITOR_PORT_VARIABLE);
        SDL_Quit();
    }
    // The order matters: the editor must listen and the variable must be set before
    // syncEditorInit(), which makes the first connection attempt. Port 0 lets the system choose,
    // and the chosen number is read back. ASSERT needs a function returning void, which is why the
    // editor is kept in a field rather than returned.
    void connect()
    {
        editor = syncTestEditorStart(0);
        ASSERT_NE(editor, nullptr);
        setenv(SYNC_EDITOR_PORT_VARIABLE, std::to_string(syncTestEditorGetPort(editor)).c_str(), 1);
        ASSERT_EQ(syncEditorInit(), 1);
        ASSERT_EQ(syncEditorIsConnected(), 1);
    }
    // Runs frames until done() holds; false when WAIT_MS passed first. Reconnecting spans frames.
    template <typename Condition>
    bool updateUntil(Condition done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WAIT_MS);
        // The condition is tested before the clock, so a result that arrives in the last frame
        // still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            syncEditorUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // The number of requests is the total since the connection began, not those of this call: a
    // second track waits for 2. Waiting here makes sure the editor has seen the request before the
    // test goes on. A value is returned, so the check is an EXPECT.
    sync_track *track(const char *name, size_t requests)
    {
        sync_track *t = syncEditorGetTrack(name);
        EXPECT_TRUE(syncTestEditorWaitRequests(editor, requests, WAIT_MS));
        return t;
    }
};

TEST_F(SyncEditorPortTest, NoEditorMeansPlayerMode)
{
    unsigned short port = 0;
    // The reservation is held while the engine tries to connect, so no other program can take the
    // port and answer. It is closed before the test editor starts on the same number.
    int reserved = reserveLoopbackPort(&port);
    ASSERT_GE(reserved, 0);
    setenv(SYNC_EDITOR_PORT_VARIABLE, std::to_string(port).c_str(), 1);
    logCaptureStart();
    ASSERT_EQ(syncEditorInit(), 1);
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("WARNING: Could not connect to GNU Rocket. server:'127.0.0.1:" + std::to_string(port) + "'\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(syncEditorIsConnected(), 0);
    close(reserved);
    editor = syncTestEditorStart(port);
    ASSERT_NE(editor, nullptr);
    syncEditorUpdate();
    EXPECT_EQ(syncTestEditorConnections(editor), 0) << "an editor started later is not picked up";
}

// The editor's port comes from the environment; without it, or with a value that is no port, the
// engine looks on 1338 (a refused value is named once).
TEST_F(SyncEditorPortTest, ThePortComesFromTheEnvironmentWith1338TheDefault)
{
    // 0 and 65536 lie just outside the two ends of the range, and "12x" shows that digits followed
    // by other text are refused as a whole.
    struct Case {
        const char *value;  // null: unset
        const char *port;
        bool refused;
    } cases[] = {{nullptr, "1338", false}, {"1338", "1338", false}, {"40123", "40123", false},
                 {"", "1338", true},       {"port", "1338", true},  {"0", "1338", true},
                 {"65536", "1338", true},  {"12x", "1338", true},   {"-5", "1338", true}};
    for (const Case &c : cases) {
        debugFlushRepeats();  // each case's lines are printed, not counted as repeats of the last
        if (c.value) {
            setenv(SYNC_EDITOR_PORT_VARIABLE, c.value, 1);
        } else {
            unsetenv(SYNC_EDITOR_PORT_VARIABLE);
        }
        logCaptureStart();
        ASSERT_EQ(syncEditorInit(), 1);
        std::string out = logCaptureStop();
        // Whether an editor happens to listen there or not, the line names the port looked on.
        EXPECT_EQ(countOccurrences(out, std::string(" GNU Rocket. server:'127.0.0.1:") + c.port + "'\n"), 1)
            << (c.value ? c.value : "unset") << ": " << out;
        EXPECT_EQ(countOccurrences(out, "is not a port from 1 to 65535; using 1338"), c.refused ? 1 : 0)
            << (c.value ? c.value : "unset") << ": " << out;
        // Each case needs a fresh syncEditorInit(), since that is where the variable is read.
        syncEditorDeinit();
    }
}

TEST_F(SyncEditorPortTest, EditorSeekAndPauseDriveTheClock)
{
    logCaptureStart();
    connect();
    EXPECT_NE(logCaptureStop().find("Connected to GNU Rocket. server:'127.0.0.1:" +
                                    std::to_string(syncTestEditorGetPort(editor)) + "'\n"),
              std::string::npos);
    syncEditorSetRowsPerBeat(4);
    // Row 80 at 4 rows per beat is beat 20, which is 10 s at two beats a second.
    syncTestEditorSetRow(editor, 80);
    syncEditorUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 10.0f);
    EXPECT_TRUE(timerIsPaused());

    syncTestEditorPause(editor, 1);
    syncEditorUpdate();
    EXPECT_TRUE(timerIsPaused()) << "pause on a paused demo changes nothing";
    syncTestEditorPause(editor, 0);
    syncEditorUpdate();
    EXPECT_FALSE(timerIsPaused());
    syncTestEditorPause(editor, 1);
    syncEditorUpdate();
    EXPECT_TRUE(timerIsPaused());
    // The clock ran between the two updates that resumed and paused it, hence a tolerance instead
    // of an exact time.
    EXPECT_NEAR(timerGetTime(), 10.0f, 0.2f);
    syncEditorSetRowsPerBeat(1);
    // With 1 row per beat, row 3 is beat 3, or 1.5 s.
    syncTestEditorSetRow(editor, 3);
    syncEditorUpdate();
    EXPECT_FLOAT_EQ(timerGetTime(), 1.5f);
}

// A row the demo moves to reaches the editor whether the demo plays or is paused (a seek made while
// paused is the tracker's way of tuning a moment).
TEST_F(SyncEditorPortTest, RowsAreReportedPlayingOrPaused)
{
    connect();
    syncEditorSetRowsPerBeat(4);
    timerSetTime(10.0f);
    syncEditorUpdate();
    timerPause();
    timerSetTime(5.0f);
    syncEditorUpdate();
    // The clock has not moved since the last update, so this frame must add no third row.
    syncEditorUpdate();
    ASSERT_TRUE(syncTestEditorWaitRows(editor, 2, WAIT_MS));
    std::vector<int> rows = syncTestEditorRows(editor);
    ASSERT_EQ(rows.size(), 2u) << "the paused seek once, not again while it stays";
    // The clock runs between the seek and the update; a loaded machine may take a few seconds there,
    // and the running clock's float offset may land a hair before 10 s (row 79).
    EXPECT_GE(rows[0], 79);
    // At 8 rows a second, row 120 is 15 s, which leaves five seconds of delay after the seek to 10
    // s.
    EXPECT_LE(rows[0], 120);
    EXPECT_EQ(rows[1], 40) << "the paused clock's row at 5 s";
}

TEST_F(SyncEditorPortTest, ScriptsReadLiveValues)
{
    connect();
    syncTestEditorSetKey(editor, "fade", 0, 0.0f, 1);
    syncTestEditorSetKey(editor, "fade", 10, 10.0f, 1);
    sync_track *fade = track("fade", 1);
    // 2.5 s is row 5, halfway between the keys at rows 0 and 10, so linear interpolation gives
    // 5.0.
    timerSetTime(2.5f);
    syncEditorUpdate();
    EXPECT_DOUBLE_EQ(syncEditorGetTrackCurrentValue(fade), 5.0);
    // A key on an occupied row replaces the old one: with 20.0 at row 10, row 5 now gives 10.0.
    syncTestEditorSetKey(editor, "fade", 10, 20.0f, 1);
    syncEditorUpdate();
    EXPECT_DOUBLE_EQ(syncEditorGetTrackCurrentValue(fade), 10.0);
    // Row 8 lies at 8/10 of the way to 20.0, which is 16.0.
    syncTestEditorSetRow(editor, 8);
    syncEditorUpdate();
    EXPECT_DOUBLE_EQ(syncEditorGetTrackCurrentValue(fade), 16.0) << "a seek shows in the same frame";
}

TEST_F(SyncEditorPortTest, LostEditorIsReconnectedAndAskedForEveryTrack)
{
    connect();
    syncTestEditorSetKey(editor, "b", 2, 1.0f, 0);
    track("a", 1);
    sync_track *b = track("b", 2);
    syncEditorUpdate();
    EXPECT_EQ(b->key_count, 1);

    syncTestEditorDisconnect(editor);
    ASSERT_TRUE(updateUntil([this] { return syncTestEditorRequests(editor).size() == 2; }));
    // The engine asks again in the order in which the tracks were first requested.
    EXPECT_EQ(syncTestEditorRequests(editor), (std::vector<std::string>{"a", "b"}));
    syncEditorUpdate();
    // The key sent again lands on the same row, so the count stays 1 instead of growing.
    EXPECT_EQ(b->key_count, 1);
}

TEST_F(SyncEditorPortTest, HostileEditorIsDroppedAndTheDemoGoesOn)
{
    connect();
    track("a", 1);
    // A set key command laid out as one command byte, then track 7, row 1 and value 0 in four
    // bytes each, high byte first, then type 9. Only one track has been requested, so index 7 does
    // not exist.
    const unsigned char garbage[] = {0x00, 0x00, 0x00, 0x00, 0x07, 0, 0, 0, 1, 0, 0, 0, 0, 9};
    syncTestEditorSendRaw(editor, garbage, sizeof(garbage));
    logCaptureStart();
    syncEditorUpdate();
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("ERROR: Editor command set key refused (no such track): track:7 row:1 value:0 type:9; "
                       "1 tracks\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(updateUntil([this] { return syncTestEditorConnections(editor) == 2; }))
        << "the engine reconnects within about a second";
}

TEST_F(SyncEditorPortTest, SaveCommandAndShutdownWriteTrackFiles)
{
    connect();
    syncTestEditorSetKey(editor, "x", 1, 2.0f, 0);
    track("x", 1);
    syncEditorUpdate();
    syncTestEditorSave(editor);
    syncEditorUpdate();
    // A track file is a 4-byte key count plus 9 bytes per key: 4 + 9 = 13 for one key, 4 + 18 = 22
    // for two.
    EXPECT_EQ(fs::file_size(start + "data/sync/sync_x.track"), 13u);
    syncTestEditorSetKey(editor, "x", 2, 3.0f, 0);
    // The second key has to be taken in by a frame before shutdown, which writes the file without
    // a save command.
    syncEditorUpdate();
    syncEditorDeinit();
    EXPECT_EQ(fs::file_size(start + "data/sync/sync_x.track"), 22u);
}

TEST_F(SyncEditorPortTest, ShutdownAfterAnEditorWithoutKeysKeepsTheTrackFiles)
{
    fs::copy(std::string(SOURCE_DIR) + "/tests/fixtures/sync", start + "data/sync");
    std::string pulse = start + "data/sync/sync_horizon.pulse.track";
    std::string brightness = start + "data/sync/sync_horizon.brightness.track";
    std::string pulseBytes = readFileBytes(pulse), brightnessBytes = readFileBytes(brightness);
    // 436 is 4 + 48 * 9, so the fixture holds 48 keys. Fixing the size also keeps the comparison
    // at the end from passing on two empty reads.
    ASSERT_EQ(pulseBytes.size(), 436u);
    connect();
    track("horizon.pulse", 1);
    track("horizon.brightness", 2);
    // A few frames give the engine the chance to take in whatever the editor sent before shutdown
    // decides about the files.
    for (int i = 0; i < 3; i++) {
        syncEditorUpdate();
    }
    syncEditorDeinit();
    EXPECT_EQ(readFileBytes(pulse), pulseBytes);
    EXPECT_EQ(readFileBytes(brightness), brightnessBytes);
}

TEST_F(SyncEditorPortTest, SilentEditorNeverHoldsUpTheFrames)
{
    connect();
    track("a", 1);
    // The greeting is removed before the disconnect, so the reconnection attempts meet a peer that
    // accepts but says nothing.
    syncTestEditorSetGreeting(editor, nullptr);
    syncTestEditorDisconnect(editor);
    // NOTE: a loose bound: each frame once waited the whole greeting timeout for the silent peer.
    auto begin = std::chrono::steady_clock::now();
    // No sleep in this loop: the measured time is that of the updates alone, and all twenty
    // together must stay below one greeting timeout.
    for (int i = 0; i < 20; i++) {
        syncEditorUpdate();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(SYNC_GREETING_TIMEOUT_MS));
    syncTestEditorSetGreeting(editor, "hello, demo!");
    EXPECT_TRUE(updateUntil([this] { return syncTestEditorRequests(editor).size() == 1; }))
        << "an editor that greets again is taken back";
}

}  // namespace
