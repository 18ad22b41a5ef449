/*
 * Checks the track functions on three levels: the value between keys, the sorted key array, and
 * the track file. Most tests build a Track through add, which inserts by row, then read it with
 * sync_get_val or save and load it in a temporary directory. The look-up tests compare against a
 * plain walk over the keys, because sync_get_val keeps the interval it last used in the track and
 * edits must reset it. The file tests spell out the expected bytes by hand with word and keyBytes,
 * so that an error shared by save and load would still show.
 */
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "tempTree.h"
#include "system/rocket/track.h"

namespace fs = std::filesystem;

namespace {

// A track that frees its own keys.
struct Track : sync_track {
    // The members not listed, last_key among them, start at zero. The name is a literal and must
    // not be freed, which is why the destructor releases only the keys.
    Track() : sync_track{(char *)"test", nullptr, 0} {}
    // Each Track owns its key array alone, so a Track must not be copied: both copies would free
    // the same block. Freeing the null pointer of an empty track does nothing.
    ~Track() { free(keys); }
    // A failed assertion here leaves add but not the calling test, which goes on with the key
    // missing.
    void add(int row, float value, key_type type = KEY_LERP)
    {
        track_key key = {row, value, type};
        ASSERT_EQ(sync_insert_key(this, &key), 0);
    }
    std::vector<int> rows() const
    {
        std::vector<int> result;
        for (int i = 0; i < key_count; i++) {
            result.push_back(keys[i].row);
        }
        return result;
    }
};

class TrackTest : public testing::Test {
protected:
    TempTree tree;
    std::string dir;
    void SetUp() override
    {
        resetEngineModules(0);
        dir = tree.root() + "/";
    }
    void writeFile(const std::string &name, const std::string &bytes)
    {
        std::ofstream(dir + name, std::ios::binary) << bytes;
    }
    std::string readFile(const std::string &name)
    {
        std::ifstream in(dir + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Little-endian bytes of a key count or row.
std::string word(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++) {
        // Shifting gives the same order on any host. For example 300, or 0x12C, becomes 2C 01 00
        // 00.
        bytes[i] = (char)(value >> (8 * i));
    }
    return bytes;
}

// The nine bytes of one key in a track file.
std::string keyBytes(int row, float value, uint8_t type)
{
    uint32_t bits;
    // Copies the bits of the float without converting its value: 1.0f gives 0x3F800000, stored as
    // 00 00 80 3F.
    memcpy(&bits, &value, 4);
    return word((uint32_t)row) + word(bits) + std::string(1, (char)type);
}

TEST_F(TrackTest, InterpolationTable)
{
    // Each case has a key of value 0 at row 0 and one of value 10 at row 10. At row 2 the fraction
    // is 0.2: smoothstep gives 0.04 * (3 - 0.4) = 0.104 and so 1.04, the square gives 0.04 and so
    // 0.4. Hold keeps 0 up to 9.99 and changes at row 10 itself. Rows outside the keys take the
    // nearest end, and NAN takes the first key.
    struct Case {
        key_type type;
        double row;
        double value;
    } cases[] = {
        {KEY_LERP, 5.0, 5.0},        {KEY_LERP, -3.0, 0.0},       {KEY_LERP, 25.0, 10.0},
        {KEY_LERP, 4.5, 4.5},        {KEY_SMOOTHSTEP, 5.0, 5.0},  {KEY_SMOOTHSTEP, 2.0, 1.04},
        {KEY_SQUARE, 2.0, 0.4},      {KEY_HOLD, 0.0, 0.0},        {KEY_HOLD, 9.99, 0.0},
        {KEY_HOLD, 10.0, 10.0},      {KEY_LERP, 1e300, 10.0},     {KEY_LERP, -1e300, 0.0},
        {KEY_LERP, NAN, 0.0},
    };
    for (const Case &c : cases) {
        Track t;
        t.add(0, 0.0f, c.type);
        t.add(10, 10.0f, c.type);
        EXPECT_NEAR(sync_get_val(&t, c.row), c.value, 1e-9) << "type " << c.type << " row " << c.row;
    }
}

// The value at a row by walking the keys from the first one, with the same arithmetic as the track.
double valueByScan(const sync_track *t, double row)
{
    // NAN compares false with everything, so it is first turned into a row before all keys. Key
    // rows are whole numbers, so the floor is enough to find the interval. The track must have at
    // least one key.
    double whole = std::isnan(row) ? -1e300 : std::floor(row);
    if (whole < t->keys[0].row || t->key_count == 1) {
        return whole < t->keys[0].row ? t->keys[0].value : t->keys[t->key_count - 1].value;
    }
    int idx = 0;
    // Ends at the last key whose row is not after the wanted one. Its type decides the curve up to
    // the next key.
    while (idx + 1 < t->key_count && t->keys[idx + 1].row <= whole) {
        idx++;
    }
    if (idx == t->key_count - 1) {
        return t->keys[idx].value;
    }
    const track_key *k0 = &t->keys[idx], *k1 = &t->keys[idx + 1];
    // Both rows are widened before the subtraction, because the distance between two int rows may
    // not fit an int.
    double x = (row - (double)k0->row) / ((double)k1->row - (double)k0->row);
    // The difference is taken in float and the rest in double. The results are compared bit for
    // bit, so the types and the order of the operations here must stay the same as in the track
    // code.
    float d = k1->value - k0->value;
    // Indexed by key type, so the order must be hold, linear, smoothstep, square, which are 0 to
    // 3.
    double values[KEY_TYPE_COUNT] = {k0->value, k0->value + d * x, k0->value + d * x * x * (3 - 2 * x),
                                     k0->value + d * x * x};
    return values[k0->type];
}

TEST_F(TrackTest, LookUpHintNeverChangesAValue)
{
    // Rows in order, backwards, jumping, repeated and outside the keys, on tracks edited between look-ups.
    struct Case {
        const char *name;
        std::vector<double> rows;
    } cases[] = {
        {"in order by quarter rows", {}},
        {"backwards", {}},
        {"jumps", {0.5, 299.0, 3.0, 150.25, 150.5, 2.0, 297.9, -5.0, 400.0, 1.0}},
        {"same row", {42.5, 42.5, 42.5}},
        {"around the ends", {-1.0, 0.0, 0.25, 296.75, 297.0, 298.0, 297.5, -0.5}},
    };
    // Fills the first two cases, which must therefore stay at the front of the table. Quarters are
    // exact in binary, so the sum does not drift. Inserting at the front gives the second case the
    // same rows in reverse.
    for (double row = -2.0; row < 302.0; row += 0.25) {
        cases[0].rows.push_back(row);
        cases[1].rows.insert(cases[1].rows.begin(), row);
    }
    for (const Case &c : cases) {
        Track t;
        for (int i = 0; i < 100; i++) {
            // Keys at rows 0, 3, 6 up to 297. The values repeat after seven keys and the types
            // after four, so neighbouring intervals differ in shape.
            t.add(i * 3, (float)(i % 7), (key_type)(i % KEY_TYPE_COUNT));
        }
        for (size_t n = 0; n < c.rows.size(); n++) {
            // With ten rows this happens before the sixth look-up. Deleting row 150 and inserting
            // row 1 shift the keys behind them, and row 299 moves the end of the track, so an
            // interval remembered from before no longer fits.
            if (n == c.rows.size() / 2) {
                // An edit between two look-ups: keys move under the remembered interval.
                ASSERT_EQ(sync_del_key(&t, 150), 0);
                t.add(1, 9.0f, KEY_SMOOTHSTEP);
                t.add(299, 4.0f, KEY_LERP);
            }
            EXPECT_EQ(sync_get_val(&t, c.rows[n]), valueByScan(&t, c.rows[n])) << c.name << " row " << c.rows[n];
        }
    }
}

TEST_F(TrackTest, StaleHintOutsideTheKeysIsIgnored)
{
    // A hint left past the keys by a caller that changed them directly costs a search, not a value.
    Track t;
    t.add(0, 0.0f);
    t.add(10, 10.0f);
    // With two keys, 0 is the one index that starts an interval. The others are negative, the last
    // key itself, or past the array, and INT_MAX would overflow if one were added to it unchecked.
    for (int stale : {-7, 1, 2, 50, INT_MAX}) {
        t.last_key = stale;
        EXPECT_EQ(sync_get_val(&t, 5.0), 5.0) << stale;
    }
    t.add(20, 0.0f);
    t.add(30, 5.0f);
    EXPECT_EQ(t.last_key, 0) << "an edit forgets the hint";
    // Row 25 lies between the keys at rows 20 and 30, so the interval remembered is the one that
    // starts at index 2.
    sync_get_val(&t, 25.0);
    EXPECT_EQ(t.last_key, 2);
}

TEST_F(TrackTest, EmptyAndSingleKeyTracksAreConstant)
{
    Track empty;
    EXPECT_EQ(sync_get_val(&empty, 7.0), 0.0);
    Track one;
    one.add(4, 2.5f);
    for (double row : {-100.0, 4.0, 4.5, 1000.0}) {
        EXPECT_EQ(sync_get_val(&one, row), 2.5) << row;
    }
}

TEST_F(TrackTest, ExtremeRowsInterpolateWithoutOverflow)
{
    Track t;
    // These rows are 4294967295 apart, about twice what an int can hold. Row 0 lies almost in the
    // middle, hence 0.5.
    t.add(INT_MIN, 0.0f);
    t.add(INT_MAX, 1.0f);
    EXPECT_NEAR(sync_get_val(&t, 0.0), 0.5, 1e-6);
}

TEST_F(TrackTest, FindInsertAndDelete)
{
    Track t;
    // A row without a key gives the index where it would be inserted, coded as -index - 1, so that
    // index 0 can be told from a hit. Row 7 would go to index 2 and gives -3; row 11 would go to
    // index 3 and gives -4.
    EXPECT_EQ(sync_find_key(&t, 5), -1);
    t.add(10, 1.0f);
    t.add(0, 0.0f);
    t.add(5, 0.5f);
    EXPECT_EQ(t.rows(), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(sync_find_key(&t, 5), 1);
    EXPECT_EQ(sync_find_key(&t, -1), -1);
    EXPECT_EQ(sync_find_key(&t, 7), -3);
    EXPECT_EQ(sync_find_key(&t, 11), -4);

    // Inserting at a row that has a key replaces its value and type and leaves the count as it is.
    t.add(5, 9.0f, KEY_HOLD);
    EXPECT_EQ(t.key_count, 3);
    EXPECT_EQ(t.keys[1].value, 9.0f);
    EXPECT_EQ(t.keys[1].type, KEY_HOLD);

    EXPECT_EQ(sync_del_key(&t, 5), 0);
    EXPECT_EQ(t.rows(), (std::vector<int>{0, 10}));
    EXPECT_EQ(sync_del_key(&t, 5), -1);
    EXPECT_EQ(t.rows(), (std::vector<int>{0, 10}));
    EXPECT_EQ(sync_del_key(&t, 0), 0);
    EXPECT_EQ(sync_del_key(&t, 10), 0);
    EXPECT_EQ(t.key_count, 0);
    // Deleting the last key also releases the array and clears the pointer.
    EXPECT_EQ(t.keys, nullptr);
}

TEST_F(TrackTest, FilePathJoinsBaseNameAndExtension)
{
    char path[TRACK_PATH_SIZE];
    ASSERT_EQ(sync_track_file_path(path, "data/sync/sync", "camera.x"), 0);
    EXPECT_STREQ(path, "data/sync/sync_camera.x.track");
    // The name alone fills the whole buffer, so the path cannot fit and must be refused rather
    // than cut short.
    std::string longName(TRACK_PATH_SIZE, 'n');
    EXPECT_EQ(sync_track_file_path(path, "data/sync/sync", longName.c_str()), -1);
}

TEST_F(TrackTest, FileRoundTripIsByteForByte)
{
    Track t;
    t.add(-2, -1.5f, KEY_HOLD);
    t.add(0, 0.25f, KEY_LERP);
    t.add(300, 1e6f, KEY_SMOOTHSTEP);
    // Negative zero equals zero in a float comparison, so a lost sign shows only in the bytes. The
    // four keys also use each type once and include a negative row.
    t.add(70000, -0.0f, KEY_SQUARE);
    std::string path = dir + "sync_t.track";
    ASSERT_EQ(sync_track_save(&t, path.c_str()), 0);
    std::string expected = word(4) + keyBytes(-2, -1.5f, 0) + keyBytes(0, 0.25f, 1) + keyBytes(300, 1e6f, 2) +
                           keyBytes(70000, -0.0f, 3);
    EXPECT_EQ(readFile("sync_t.track"), expected);

    Track back;
    ASSERT_EQ(sync_track_load(&back, path.c_str(), sync_stdio_callbacks()), 0);
    ASSERT_EQ(back.key_count, 4);
    ASSERT_EQ(sync_track_save(&back, (dir + "again.track").c_str()), 0);
    EXPECT_EQ(readFile("again.track"), expected);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(TrackTest, EmptyTrackFileIsFourBytes)
{
    Track t;
    std::string path = dir + "empty.track";
    ASSERT_EQ(sync_track_save(&t, path.c_str()), 0);
    EXPECT_EQ(readFile("empty.track"), word(0));
    Track back;
    EXPECT_EQ(sync_track_load(&back, path.c_str(), sync_stdio_callbacks()), 0);
    EXPECT_EQ(back.key_count, 0);
}

TEST_F(TrackTest, MissingFileLeavesTrackEmptyQuietly)
{
    Track t;
    logCaptureStart();
    // A missing file returns -1 like a damaged one, but without a log line.
    EXPECT_EQ(sync_track_load(&t, (dir + "none.track").c_str(), sync_stdio_callbacks()), -1);
    EXPECT_EQ(logCaptureStop(), "");
    EXPECT_EQ(t.key_count, 0);
}

TEST_F(TrackTest, BadFilesAreRefusedWithOneLine)
{
    // The limits are tested just past their edge: a count one above the maximum, a row equal to
    // the one before, type 4 after the last valid 3, and a key cut after 6 of its 9 bytes. A type
    // byte of 255 has to be reported as 255 and not as -1.
    struct Case {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"\x01\x00", "truncated before its key count"},
        {word((uint32_t)-1), "negative key count -1"},
        {word(MAX_TRACK_KEYS + 1), "key count 16777217 above the limit of 16777216"},
        {word(3) + keyBytes(0, 1, 1) + keyBytes(5, 2, 1), "truncated after 2 of 3 keys"},
        {word(1) + keyBytes(0, 1, 1).substr(0, 6), "truncated after 0 of 1 keys"},
        {word(2) + keyBytes(5, 1, 1) + keyBytes(5, 2, 1), "rows not strictly increasing at key 1 (row 5 after row 5)"},
        {word(2) + keyBytes(5, 1, 1) + keyBytes(-5, 2, 1),
         "rows not strictly increasing at key 1 (row -5 after row 5)"},
        {word(2) + keyBytes(0, 1, 1) + keyBytes(1, 2, 4), "key 1 has interpolation type 4 (types are 0 to 3)"},
        {word(1) + keyBytes(0, 1, 255), "key 0 has interpolation type 255 (types are 0 to 3)"},
    };
    for (const Case &c : cases) {
        writeFile("bad.track", c.bytes);
        std::string path = dir + "bad.track";
        Track t;
        logCaptureStart();
        EXPECT_EQ(sync_track_load(&t, path.c_str(), sync_stdio_callbacks()), -1) << c.reason;
        std::string out = logCaptureStop();
        EXPECT_NE(out.find("ERROR: Track file '" + path + "' refused: " + c.reason + "\n"), std::string::npos)
            << out;
        EXPECT_EQ(countOccurrences(out, "ERROR:"), 1) << out;
        // Keys read before the bad one must not stay in the track.
        EXPECT_EQ(t.key_count, 0);
        EXPECT_EQ(t.keys, nullptr);
    }
}

// Counts the bytes read through the I/O callbacks.
size_t bytesRead = 0;
size_t countingRead(void *buffer, size_t size, size_t count, void *handle)
{
    // fread returns complete items, so the byte count is items times size.
    size_t items = fread(buffer, size, count, (FILE *)handle);
    bytesRead += items * size;
    return items;
}

TEST_F(TrackTest, NothingIsReadPastTheKeys)
{
    writeFile("trailing.track", word(1) + keyBytes(3, 1, 0) + "trailing bytes");
    // Works on a copy, which leaves the shared callback table as it was for the other tests.
    sync_io_callbacks io = *sync_stdio_callbacks();
    io.read = countingRead;
    bytesRead = 0;
    Track t;
    ASSERT_EQ(sync_track_load(&t, (dir + "trailing.track").c_str(), &io), 0);
    EXPECT_EQ(t.key_count, 1);
    // The count takes 4 bytes and the one key 9, so 13 bytes are read and the text behind them is
    // left alone.
    EXPECT_EQ(bytesRead, TRACK_FILE_HEADER_SIZE + TRACK_FILE_KEY_SIZE);
}

TEST_F(TrackTest, UnwritableFileIsReported)
{
    Track t;
    t.add(1, 1.0f);
    // The directory is never created, so opening the file fails. The log names the .tmp file
    // because the save writes there first.
    std::string path = dir + "missing-dir/sync_x.track";
    logCaptureStart();
    EXPECT_EQ(sync_track_save(&t, path.c_str()), -1);
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("ERROR: Could not write track file '" + path + ".tmp'"), std::string::npos) << out;
}

}  // namespace
