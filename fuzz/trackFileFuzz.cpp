// Track files: any bytes are loaded or refused; a loaded track answers queries,
// takes edits that keep its keys sorted, and saves back to the very bytes it came from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzScratch.h"
#include "system/rocket/track.h"

// The input, read through the track loader's file functions.
static struct {
    const uint8_t *data;
    size_t size, at;
} input;

static void *memoryOpen(const char *, const char *)
{
    input.at = 0;
    return &input;
}

static size_t memoryRead(void *buffer, size_t size, size_t count, void *)
{
    size_t items = size ? (input.size - input.at) / size : 0;
    items = items < count ? items : count;
    memcpy(buffer, input.data + input.at, items * size);
    input.at += items * size;
    return items;
}

static int memoryClose(void *)
{
    return 0;
}

static const sync_io_callbacks MEMORY_IO = {memoryOpen, memoryRead, memoryClose};

// Checks that the keys are sorted by strictly increasing row.
static void checkSorted(const sync_track *t)
{
    for (int i = 1; i < t->key_count; i++) {
        fuzzCheck(t->keys[i - 1].row < t->keys[i].row, "keys sorted by strictly increasing row");
    }
}

// Saves the track and checks that the file holds exactly the expected bytes.
static void checkSavedBytes(const sync_track *t, const std::string &path, const uint8_t *expected, size_t size)
{
    fuzzCheck(sync_track_save(t, path.c_str()) == 0, "a track saves");
    std::string saved = fuzzReadFile(path);
    fuzzCheck(saved.size() == size && memcmp(saved.data(), expected, size) == 0, "saved bytes are the loaded bytes");
}

// Queries the track around each key, fractional rows included.
static void query(const sync_track *t)
{
    volatile double sink = 0.0;
    for (int i = 0; i < t->key_count && i < 64; i++) {
        double row = (double)t->keys[i].row;
        sink = sink + sync_get_val(t, row - 0.5) + sync_get_val(t, row) + sync_get_val(t, row + 0.25);
        fuzzCheck(sync_find_key(t, t->keys[i].row) == i, "every key is found at its row");
    }
}

// Puts keys before the first and after the last key, removes every other original key in one
// batch, and checks the result against the keys the track had.
static void edit(sync_track *t, const std::vector<track_key> &original)
{
    int32_t first = t->keys[0].row, last = t->keys[t->key_count - 1].row;
    track_key before = {(int32_t)((int64_t)first - 1), 1.0f, KEY_HOLD};
    track_key after = {(int32_t)((int64_t)last + 1), 2.0f, KEY_LERP};
    if (first > INT32_MIN) {
        fuzzCheck(sync_insert_key(t, &before) == 0 && t->keys[0].row == before.row, "a key goes first");
    }
    if (last < INT32_MAX) {
        fuzzCheck(sync_insert_key(t, &after) == 0 && t->keys[t->key_count - 1].row == after.row, "a key goes last");
    }
    checkSorted(t);
    if (first > INT32_MIN) {
        fuzzCheck(sync_del_key(t, before.row) == 0, "the first key goes again");
    }
    if (last < INT32_MAX) {
        fuzzCheck(sync_del_key(t, after.row) == 0, "the last key goes again");
    }
    fuzzCheck(t->key_count == (int)original.size(), "the keys are back");
    std::vector<track_edit> removals;
    for (size_t i = 1; i < original.size(); i += 2) {
        removals.push_back({original[i], 1});
    }
    fuzzCheck(sync_apply_edits(t, removals.data(), (int)removals.size()) == 0, "a batch applies");
    fuzzCheck(t->key_count == (int)(original.size() - removals.size()), "every other key is gone");
    checkSorted(t);
    for (int i = 0; i < t->key_count; i++) {
        fuzzCheck(t->keys[i].row == original[(size_t)i * 2].row, "the kept keys are the even ones");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    input = {data, size, 0};
    sync_track t = {(char *)"fuzz", nullptr, 0, 0};
    if (sync_track_load(&t, "memory.track", &MEMORY_IO) != 0) {
        fuzzCheck(t.key_count == 0 && t.keys == nullptr, "a refused file leaves the track empty");
        return 0;
    }
    checkSorted(&t);
    size_t length = TRACK_FILE_HEADER_SIZE + TRACK_FILE_KEY_SIZE * (size_t)t.key_count;
    fuzzCheck(length <= size, "no key is made up");
    query(&t);
    std::string path = fuzzScratchDir() + "sync_fuzz.track";
    checkSavedBytes(&t, path, data, length);
    if (t.key_count > 0) {
        std::vector<track_key> original(t.keys, t.keys + t.key_count);
        edit(&t, original);
        sync_clear_keys(&t);
        input = {data, size, 0};
        fuzzCheck(sync_track_load(&t, "memory.track", &MEMORY_IO) == 0, "the file loads again");
        checkSavedBytes(&t, path, data, length);
        sync_track reloaded = {(char *)"fuzz", nullptr, 0, 0};
        fuzzCheck(sync_track_load(&reloaded, path.c_str(), sync_stdio_callbacks()) == 0, "the saved file loads");
        fuzzCheck(reloaded.key_count == t.key_count &&
                      memcmp(reloaded.keys, t.keys, sizeof(track_key) * (size_t)t.key_count) == 0,
                  "the saved file reloads the same keys");
        sync_clear_keys(&reloaded);
    }
    sync_clear_keys(&t);
    return 0;
}
