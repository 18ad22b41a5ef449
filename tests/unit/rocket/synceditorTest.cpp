/*
 * Checks the sync editor without an editor connection, where track values come from files in the
 * data folder. The fixture starts the device and a paused clock on a temporary tree; tests set the
 * time, run syncEditorUpdate() and read the row or a track's value. Tests that change the path or
 * need the device gone shut it down themselves and start it again before they end, so each leaves
 * the state SetUp() made.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "tempTree.h"
#include "system/io/io.h"
#include "system/rocket/synceditor.h"
#include "system/timer/timer.h"

namespace fs = std::filesystem;

namespace {

// The sync editor in player mode, with a demo tree in a temporary directory.
class SyncEditorTest : public testing::Test {
protected:
    TempTree tree;
    std::string start;
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        resetEngineModules(0);
        start = tree.root() + "/";
        fs::create_directories(start + "data/sync");
        // Only the directory part counts, so data/sync under the tree's root is where track files
        // are read.
        ASSERT_EQ(setStartPath((start + "demoengine").c_str()), 0);
        ASSERT_EQ(syncEditorInit(), 1);
        timerInit(-1);
        timerPause();
    }
    void TearDown() override
    {
        syncEditorDeinit();
        SDL_Quit();
    }
};

TEST_F(SyncEditorTest, RowFollowsTheClock)
{
    // row = seconds * beats per minute / 60 * rows per beat: 2 s at 90 is 3 beats, and 8 rows per
    // beat make 24. The last case shows that rows keep their fraction: 0.25 s at 120 is row 0.5.
    struct Case {
        double beatsPerMinute;
        int rowsPerBeat;
        float seconds;
        double row;
    } cases[] = {
        {120, 4, 10.0f, 80.0},
        {120, 1, 1.5f, 3.0},
        {90, 8, 2.0f, 24.0},
        {120, 1, 0.25f, 0.5},
    };
    for (const Case &c : cases) {
        timerSetBeatsPerMinute(c.beatsPerMinute);
        syncEditorSetRowsPerBeat(c.rowsPerBeat);
        timerSetTime(c.seconds);
        syncEditorUpdate();
        EXPECT_DOUBLE_EQ(syncEditorGetCurrentRow(), c.row) << c.seconds;
    }
}

TEST_F(SyncEditorTest, PlayerModeReadsTrackFiles)
{
    // Keys at rows 0 (0.0, linear) and 10 (10.0).
    std::ofstream(start + "data/sync/sync_fade.track", std::ios::binary)
        << std::string("\x02\x00\x00\x00"
                       "\x00\x00\x00\x00\x00\x00\x00\x00\x01"
                       "\x0a\x00\x00\x00\x00\x00\x20\x41\x00",
                       22);
    sync_track *fade = syncEditorGetTrack("fade");
    ASSERT_NE(fade, nullptr);
    // A second request for a name returns the same track, so callers may keep the pointer.
    EXPECT_EQ(syncEditorGetTrack("fade"), fade);
    // No tempo is set here: the starting tempo and rows per beat must put 2.5 s at row 5, midway
    // between 0.0 and 10.0.
    timerSetTime(2.5f);
    syncEditorUpdate();
    EXPECT_DOUBLE_EQ(syncEditorGetTrackCurrentValue(fade), 5.0);
    EXPECT_EQ(syncEditorGetTrackCurrentValue(syncEditorGetTrack("missing")), 0.0);
    EXPECT_EQ(syncEditorIsConnected(), 0);
}

TEST_F(SyncEditorTest, TrackFilesFollowTheDataFolder)
{
    fs::create_directories(start + "other/sync");
    // Keys at rows 0 (7.0, hold) only.
    std::ofstream(start + "other/sync/sync_level.track", std::ios::binary)
        << std::string("\x01\x00\x00\x00"
                       "\x00\x00\x00\x00\x00\x00\xe0\x40\x00",
                       13);
    syncEditorDeinit();
    ASSERT_EQ(setDataPath((start + "other").c_str()), 1);
    ASSERT_EQ(syncEditorInit(), 1);
    sync_track *level = syncEditorGetTrack("level");
    // The track has been loaded by now, so its value survives the change. Clearing before the
    // ASSERT keeps a failure from leaving the path set.
    clearDataPath();
    ASSERT_NE(level, nullptr);
    syncEditorUpdate();
    EXPECT_DOUBLE_EQ(syncEditorGetTrackCurrentValue(level), 7.0);
}

TEST_F(SyncEditorTest, PlayerModeWritesNothingAtShutdown)
{
    syncEditorGetTrack("unsaved");
    // Shutdown is the moment a connected editor's tracks would be written, so the check comes
    // after it.
    syncEditorDeinit();
    EXPECT_FALSE(fs::exists(start + "data/sync/sync_unsaved.track"));
    ASSERT_EQ(syncEditorInit(), 1);
}

TEST_F(SyncEditorTest, BadRequestsAreRefused)
{
    logCaptureStart();
    // The refused 0 must leave the earlier value in place, which is read back as 1 below.
    syncEditorSetRowsPerBeat(0);
    EXPECT_EQ(syncEditorGetTrack(nullptr), nullptr);
    EXPECT_EQ(syncEditorGetTrackCurrentValue(nullptr), 0.0);
    // With the device gone, even a valid name gets null and an error instead of a track.
    syncEditorDeinit();
    EXPECT_EQ(syncEditorGetTrack("early"), nullptr);
    std::string out = logCaptureStop();
    EXPECT_EQ(syncEditorGetRowsPerBeat(), 1);
    EXPECT_NE(out.find("ERROR: Rows per beat 0 refused: at least 1 row per beat\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: Sync track asked for without a name\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: Sync track 'early' asked for before the sync device exists\n"), std::string::npos)
        << out;
    ASSERT_EQ(syncEditorInit(), 1);
}

TEST_F(SyncEditorTest, BasePathThatDoesNotFitIsRefused)
{
    syncEditorDeinit();
    // The directory with its slashes has 2042 characters and fits by itself; adding data/sync
    // makes 2051, over the limit of 2047. So setStartPath() accepts the path and syncEditorInit()
    // is the call that fails.
    std::string longStart = "/" + std::string(2040, 'd') + "/demoengine";
    ASSERT_EQ(setStartPath(longStart.c_str()), 0);
    logCaptureStart();
    EXPECT_EQ(syncEditorInit(), -1);
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("is longer than 2047 characters\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: Failed to initialize GNU Rocket sync device.\n"), std::string::npos) << out;
    // The short path must be back before the device can start again.
    ASSERT_EQ(setStartPath((start + "demoengine").c_str()), 0);
    ASSERT_EQ(syncEditorInit(), 1);
}

}  // namespace
