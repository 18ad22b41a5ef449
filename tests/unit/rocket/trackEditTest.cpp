// Key edits made in the engine: each edit's keys, the undo history that takes every one back
// (and its bound), refused entries, and the save that writes only the changed tracks.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "fileBytes.h"
#include "moduleReset.h"
#include "tempTree.h"
#include "system/io/io.h"
#include "system/rocket/synceditor.h"
#include "system/rocket/trackEdit.h"
#include "system/timer/timer.h"

namespace fs = std::filesystem;

namespace {

// A key as the tests write it: row, value, interpolation.
struct Key {
    int row;
    float value;
    int type;
    bool operator==(const Key &other) const
    {
        // The floats are compared exactly. That works because the expected values, such as 3.25 +
        // 1.0 = 4.25 or -1.5 + 1.0 = -0.5, have exact binary forms; a step of 0.1 would need a
        // tolerance.
        return row == other.row && value == other.value && type == other.type;
    }
};

// Prints a key list when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Key &key)
{
    return out << "{" << key.row << ", " << key.value << ", " << key.type << "}";
}

// The keys of the track at index.
std::vector<Key> keysOf(int track)
{
    std::vector<Key> keys;
    // A null track yields an empty list, the same result as a track without keys.
    const sync_track *t = syncEditorGetTrackAt(track);
    for (int i = 0; t && i < t->key_count; i++) {
        keys.push_back({t->keys[i].row, t->keys[i].value, (int)t->keys[i].type});
    }
    return keys;
}

// Reads a whole file.
std::string readFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Three tracks a, b, c in player mode with a demo tree in a temporary directory; a starts with keys.
class TrackEditTest : public testing::Test {
protected:
    TempTree tree;
    std::string start;
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        resetEngineModules(0);
        start = tree.root() + "/";
        fs::create_directories(start + "data/sync");
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the track is asked for below. Track a needs its keys at rows 0 and 8 from this
        // file; b and c have no file and start empty.
        std::ofstream(start + "data/sync/sync_a.track", std::ios::binary) << trackFileBytes({{0, 1, 1}, {8, 2, 0}});
        ASSERT_EQ(setStartPath((start + "demoengine").c_str()), 0);
        ASSERT_EQ(syncEditorInit(), 1);
        // The order of the names fixes the indices the tests use: a is 0, b is 1 and c is 2.
        for (const char *name : {"a", "b", "c"}) {
            ASSERT_NE(syncEditorGetTrack(name), nullptr);
        }
    }
    void TearDown() override
    {
        syncEditorDeinit();
        SDL_Quit();
    }
};

// The keys of all three tracks.
std::vector<std::vector<Key>> allKeys()
{
    return {keysOf(0), keysOf(1), keysOf(2)};
}

TEST_F(TrackEditTest, EveryEditChangesTheKeysAndUndoTakesEachBackInTurn)
{
    // The steps build on each other: each one edits the keys and the copied block that the steps
    // before it left, so a step added or moved changes the expected keys of those after it. The
    // cut, for instance, also fills the copied block with the key 0 rows in and the key 4 rows in.
    // Pasted at track 1, row 2, they land on row 2 of b and row 6 of c, and the key of b at row 4
    // is cleared because it lies between them.
    struct Step {
        const char *what;
        void (*edit)();
        int undoSteps;  // the edits it makes
        std::vector<Key> a, b, c;  // the tracks after it
    } steps[] = {
        {"a new key takes the interpolation of the key before it", [] { trackEditSetKey(0, 12, 5.0f); }, 1,
         {{0, 1, 1}, {8, 2, 0}, {12, 5, 0}}, {}, {}},
        {"the first key of a track is linear", [] { trackEditSetKey(1, 4, -1.5f); }, 1,
         {{0, 1, 1}, {8, 2, 0}, {12, 5, 0}}, {{4, -1.5f, 1}}, {}},
        {"a typed entry replaces the value and keeps the type", [] { trackEditEnterKey(0, 8, "3.25"); }, 1,
         {{0, 1, 1}, {8, 3.25f, 0}, {12, 5, 0}}, {{4, -1.5f, 1}}, {}},
        {"I on a row without key cycles the key above", [] { trackEditCycleType(0, 10); }, 1,
         {{0, 1, 1}, {8, 3.25f, 1}, {12, 5, 0}}, {{4, -1.5f, 1}}, {}},
        {"the cycle goes linear, smooth, ramp, hold", [] { for (int i = 0; i < 3; i++) trackEditCycleType(0, 8); }, 3,
         {{0, 1, 1}, {8, 3.25f, 0}, {12, 5, 0}}, {{4, -1.5f, 1}}, {}},
        {"a step adds to every key of the block", [] { TrackEditBlock b = {0, 1, 4, 12}; trackEditStep(&b, 1.0f); }, 1,
         {{0, 1, 1}, {8, 4.25f, 0}, {12, 6, 0}}, {{4, -0.5f, 1}}, {}},
        {"a copied block pastes its keys at the cursor, tracks and rows as they were",
         [] {
             // The block reads first track, last track, first row, last row, with both ends
             // included. It holds rows 0 and 8 of a and row 4 of b; pasted at track 1, row 10,
             // they become rows 10 and 18 of b and row 14 of c.
             TrackEditBlock b = {0, 1, 0, 8};
             trackEditCopy(&b);
             trackEditPaste(1, 10);
         },
         1, {{0, 1, 1}, {8, 4.25f, 0}, {12, 6, 0}}, {{4, -0.5f, 1}, {10, 1, 1}, {18, 4.25f, 0}}, {{14, -0.5f, 1}}},
        {"a cut deletes the block's keys", [] { TrackEditBlock b = {1, 2, 10, 14}; trackEditCut(&b); }, 1,
         {{0, 1, 1}, {8, 4.25f, 0}, {12, 6, 0}}, {{4, -0.5f, 1}, {18, 4.25f, 0}}, {}},
        {"a paste wider than the tracks left is cut at the last",
         [] { trackEditPaste(2, 0); }, 1, {{0, 1, 1}, {8, 4.25f, 0}, {12, 6, 0}}, {{4, -0.5f, 1}, {18, 4.25f, 0}},
         {{0, 1, 1}}},
        {"a paste clears the rows of its block that hold no key in it", [] { trackEditPaste(1, 2); }, 1,
         {{0, 1, 1}, {8, 4.25f, 0}, {12, 6, 0}}, {{2, 1, 1}, {18, 4.25f, 0}}, {{0, 1, 1}, {6, -0.5f, 1}}},
        {"delete removes every key of the block", [] { TrackEditBlock b = {0, 0, 1, 100}; trackEditDelete(&b); }, 1,
         {{0, 1, 1}}, {{2, 1, 1}, {18, 4.25f, 0}}, {{0, 1, 1}, {6, -0.5f, 1}}},
    };
    // The first entry is the state before any edit, so states[i] is what the tracks held just
    // before steps[i].
    std::vector<std::vector<std::vector<Key>>> states = {allKeys()};
    int edits = 0;
    for (const Step &step : steps) {
        step.edit();
        // The extra parentheses keep the preprocessor from splitting the braced list into several
        // macro arguments at its commas.
        EXPECT_EQ(allKeys(), (std::vector<std::vector<Key>>{step.a, step.b, step.c})) << step.what;
        states.push_back(allKeys());
        edits += step.undoSteps;
    }
    // The narrow paste lies two steps before the last one, so its message has to outlast the edits
    // that follow until it is taken here.
    EXPECT_NE(std::string(trackEditTakeStatus()).find("paste cut at the last track: 1 of 2 tracks pasted"), std::string::npos);
    // Walks the steps from last to first. A step that made several edits needs as many undos: the
    // three type changes go back one by one before the keys are compared with states[i].
    for (int i = (int)(sizeof(steps) / sizeof(steps[0])) - 1; i >= 0; i--) {
        for (int u = 0; u < steps[i].undoSteps; u++) {
            ASSERT_EQ(trackEditUndo(), 1);
        }
        EXPECT_EQ(allKeys(), states[(size_t)i]) << "undo of: " << steps[i].what;
    }
    EXPECT_EQ(trackEditUndo(), 0) << "nothing older to undo";
    // The eleven steps make 13 edits, as the type cycle counts for three, and each redo brings
    // back one edit.
    for (int r = 0; r < edits; r++) {
        ASSERT_EQ(trackEditRedo(), 1);
    }
    EXPECT_EQ(allKeys(), states.back()) << "redo of all";
    EXPECT_EQ(trackEditRedo(), 0);
}

TEST_F(TrackEditTest, EntriesThatAreNoFiniteFloatAreRefusedWithoutAKey)
{
    // The texts fail in different ways: "1.5x" has a character left over, "nan" and "inf" are
    // numbers to the C library but not finite, 1e39 fits a double but exceeds the float maximum of
    // about 3.4e38, and 1e400 exceeds a double as well.
    for (const char *text : {"", "abc", "1.5x", "nan", "inf", "-inf", "1e39", "1e400", "--1", "."}) {
        EXPECT_EQ(trackEditEnterKey(1, 3, text), -1) << text;
        EXPECT_NE(std::string(trackEditTakeStatus()).find("not a finite number"), std::string::npos) << text;
    }
    EXPECT_TRUE(keysOf(1).empty());
    // A refused entry must leave no history step, or the next undo would seem to do nothing.
    EXPECT_EQ(trackEditUndoDepth(), 0);
    EXPECT_EQ(trackEditEnterKey(1, 3, "-2.5e-1"), 0);
    EXPECT_EQ(keysOf(1), (std::vector<Key>{{3, -0.25f, 1}}));
}

TEST_F(TrackEditTest, HistoryKeepsTheLastThousandEditsAndDropsTheOldest)
{
    constexpr int EXTRA = 7;
    // Each pass sets a row that has no key yet, so each makes one edit. The edits for rows 0 to 6
    // are the ones pushed out of the history.
    for (int i = 0; i < TRACK_EDIT_UNDO_STEPS + EXTRA; i++) {
        trackEditSetKey(2, i, (float)i);
    }
    EXPECT_EQ(trackEditUndoDepth(), TRACK_EDIT_UNDO_STEPS);
    // Undo returns 0 once the history is empty, which ends the loop.
    while (trackEditUndo()) {
    }
    std::vector<Key> oldest;
    // The keys all have type 1: the first key of a track is linear and each later one takes the
    // type of the key before it.
    for (int i = 0; i < EXTRA; i++) {
        oldest.push_back({i, (float)i, 1});
    }
    EXPECT_EQ(keysOf(2), oldest) << "the edits older than the bound stay";
}

TEST_F(TrackEditTest, DragGroupIsOneUndoStep)
{
    trackEditSetKey(1, 2, 1.0f);
    // The edits up to the end of the group share one history step, as when a value is dragged
    // through many intermediate values.
    trackEditBeginGroup();
    for (float value : {1.5f, 2.0f, 2.5f}) {
        trackEditSetKey(1, 2, value);
    }
    trackEditEndGroup();
    // One step is the edit before the group, the other the whole group. Undoing the group
    // therefore goes back to 1.0 and not to the intermediate 2.0.
    EXPECT_EQ(trackEditUndoDepth(), 2);
    trackEditUndo();
    EXPECT_EQ(keysOf(1), (std::vector<Key>{{2, 1.0f, 1}}));
}

TEST_F(TrackEditTest, SaveWritesOnlyTheChangedTracksWithTheKeysTheyHold)
{
    // This file is written after SetUp has fetched the tracks, so c is still empty in memory while
    // its file holds one key. A save that included c would replace these bytes.
    std::string untouched = trackFileBytes({{3, 7, 2}});
    std::ofstream(start + "data/sync/sync_c.track", std::ios::binary) << untouched;
    trackEditSetKey(1, 16, 0.5f);
    // Covers both keys of a. With the key set in b, that makes two changed tracks.
    TrackEditBlock all = {0, 0, 0, 100};
    trackEditDelete(&all);
    EXPECT_EQ(trackEditChangedCount(), 2);
    EXPECT_EQ(trackEditSaveChanged(), 2);
    EXPECT_EQ(readFileBytes(start + "data/sync/sync_b.track"), trackFileBytes({{16, 0.5f, 1}}));
    // A changed track without keys is still written, as a file that holds no keys, so the old keys
    // do not come back from disk.
    EXPECT_EQ(readFileBytes(start + "data/sync/sync_a.track"), trackFileBytes({})) << "the author deleted every key";
    EXPECT_EQ(readFileBytes(start + "data/sync/sync_c.track"), untouched) << "a track left alone keeps its file";
    EXPECT_EQ(trackEditChangedCount(), 0);
    EXPECT_EQ(trackEditSaveChanged(), 0) << "nothing changed since";
    EXPECT_FALSE(fs::exists(start + "data/sync/sync_b.track.tmp"));
}

TEST_F(TrackEditTest, EditsInALargeTrackMoveOnlyTheKeysAfterThem)
{
    // The keys take the even rows 0 to 199998, which leaves the odd rows free for the edit below.
    constexpr int KEYS = 100000;
    for (int i = 0; i < KEYS; i++) {
        trackEditSetKey(2, 2 * i, (float)i);
    }
    sync_track *t = syncEditorEditTrackAt(2);
    ASSERT_EQ(t->key_count, KEYS);
    // Remembered so that the address of the key array can be compared after the insert and the
    // delete.
    const track_key *block = t->keys;
    // Row 199999 comes after the last key, so neither this insert nor the delete that follows has
    // keys to shift.
    trackEditSetKey(2, 2 * KEYS - 1, 1.0f);
    TrackEditBlock added = {2, 2, 2 * KEYS - 1, 2 * KEYS - 1};
    trackEditDelete(&added);
    EXPECT_EQ(t->keys, block) << "the keys stay in their block: no rebuild";
    EXPECT_EQ(t->key_count, KEYS);
    // The last key is at row 199998 with the value 99999, which a float holds exactly.
    EXPECT_EQ(sync_get_val(t, 2.0 * (KEYS - 1)), (double)(KEYS - 1));
}

}  // namespace

namespace {

TEST(TrackEditBookmarks, FileTextGivesSortedRowsAndCountsTheLinesThatAreNone)
{
    // A carriage return before the line end is accepted, an empty line is passed over without
    // being counted, and a repeated row is kept once, also uncounted. A sign, a letter, a fraction
    // or a space makes the line count as skipped. The largest row accepted is 1073741824, which is
    // 1 << 30.
    struct Case {
        std::string text;
        std::vector<int> rows;
        int skipped;
    } cases[] = {
        {"8\n16\n", {8, 16}, 0},
        {"16\r\n8\n\n8", {8, 16}, 0},
        {"-1\nx\n1.5\n 3\n4 \n", {}, 5},
        {"1073741824\n1073741825\n99999999999\n", {1 << 30}, 2},
        {"", {}, 0},
    };
    for (const Case &c : cases) {
        // Starts with a row that occurs in none of the texts, to show that the parser replaces the
        // old content instead of adding to it.
        std::vector<int> rows = {99};
        EXPECT_EQ(trackEditParseBookmarks(c.text.data(), c.text.size(), &rows), c.skipped) << c.text;
        EXPECT_EQ(rows, c.rows) << c.text;
    }
    std::string many;
    // The rows all differ, so the three above the bound are dropped for lack of room and not as
    // repeats; they are counted as skipped lines.
    for (int i = 0; i < TRACK_EDIT_MAX_BOOKMARKS + 3; i++) {
        many += std::to_string(i) + "\n";
    }
    std::vector<int> rows;
    EXPECT_EQ(trackEditParseBookmarks(many.data(), many.size(), &rows), 3);
    EXPECT_EQ(rows.size(), (size_t)TRACK_EDIT_MAX_BOOKMARKS);
}

}  // namespace
