#include "system/rocket/track.h"

#include <algorithm>
#include <cstddef>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/debug/debug.h"
#include "system/io/fileSystem.h"
#include "system/io/io.h"

constexpr const char *TRACK_FILE_EXTENSION = ".track";
constexpr const char *TRACK_TEMPORARY_SUFFIX = ".tmp";
constexpr int MIN_KEY_CAPACITY = 16;  // keys of room a track's first insert makes

// The sync track kind: no registry record, only handles.
const Kind SYNC_TRACK_KIND = {KIND_SYNC_TRACK, "sync track", nullptr, nullptr, offsetof(sync_track, handle), 0};

int sync_find_key(const sync_track *t, int row)
{
    int lo = 0, hi = t->key_count;
    while (lo < hi) {
        int mi = lo + (hi - lo) / 2;
        if (t->keys[mi].row < row) {
            lo = mi + 1;
        } else if (t->keys[mi].row == row) {
            return mi;
        } else {
            hi = mi;
        }
    }
    return -lo - 1;
}

// The row as an int, clamped to the range of rows (NaN counts as the lowest row).
static int wholeRow(double row)
{
    if (!(row > (double)INT_MIN)) {
        return INT_MIN;
    }
    if (row >= (double)INT_MAX) {
        return INT_MAX;
    }
    return (int)floor(row);
}

// Interpolates from key k0 to key k1 at a row between them.
static double interpolate(const track_key *k0, const track_key *k1, double row)
{
    double t = (row - (double)k0->row) / ((double)k1->row - (double)k0->row);
    float d = k1->value - k0->value;
    switch (k0->type) {
    case KEY_HOLD:
        return k0->value;
    case KEY_LERP:
        return k0->value + d * t;
    case KEY_SMOOTHSTEP:
        return k0->value + d * t * t * (3 - 2 * t);
    case KEY_SQUARE:
        return k0->value + d * t * t;
    }
    // NOTE: every way in refuses other types, so reaching here is a programming error.
    engineAssert(0);
    return 0.0;
}

// Index of the key that starts the interval holding row, for keys[0].row <= row < keys[last].row:
// the last look-up's interval or the next one when they hold it, else a binary search.
static int intervalOf(const sync_track *t, int row)
{
    unsigned hint = (unsigned)t->last_key;
    unsigned lastInterval = (unsigned)(t->key_count - 2);
    // NOTE: unsigned, so a negative hint fails the bound like one past the keys.
    if (hint <= lastInterval && t->keys[hint].row <= row) {
        if (row < t->keys[hint + 1].row) {
            return (int)hint;
        }
        if (hint + 1 <= lastInterval && row < t->keys[hint + 2].row) {
            t->last_key = (int)hint + 1;
            return (int)hint + 1;
        }
    }
    int idx = sync_find_key(t, row);
    if (idx < 0) {
        idx = -idx - 2;
    }
    t->last_key = idx;
    return idx;
}

double sync_get_val(const sync_track *t, double row)
{
    if (t->key_count == 0) {
        return 0.0;
    }
    int whole = wholeRow(row);
    if (whole < t->keys[0].row) {
        return t->keys[0].value;
    }
    if (whole >= t->keys[t->key_count - 1].row) {
        return t->keys[t->key_count - 1].value;
    }
    int idx = intervalOf(t, whole);
    return interpolate(&t->keys[idx], &t->keys[idx + 1], row);
}

int sync_insert_key(sync_track *t, const track_key *k)
{
    int idx = sync_find_key(t, k->row);
    if (idx < 0) {
        if (t->key_count >= MAX_TRACK_KEYS) {
            return -1;
        }
        idx = -idx - 1;
        if (t->key_count == t->key_capacity) {
            // NOTE: doubled, so a run of inserts moves each key O(1) times on average.
            int capacity = std::min(MAX_TRACK_KEYS, std::max(MIN_KEY_CAPACITY, t->key_capacity * 2));
            track_key *grown = (track_key *)realloc(t->keys, sizeof(track_key) * (size_t)capacity);
            if (!grown) {
                return -1;
            }
            t->keys = grown;
            t->key_capacity = capacity;
        }
        memmove(&t->keys[idx + 1], &t->keys[idx], sizeof(track_key) * (size_t)(t->key_count - idx));
        t->key_count++;
    }
    t->keys[idx] = *k;
    t->last_key = 0;
    return 0;
}

int sync_del_key(sync_track *t, int row)
{
    int idx = sync_find_key(t, row);
    if (idx < 0) {
        return -1;
    }
    memmove(&t->keys[idx], &t->keys[idx + 1], sizeof(track_key) * (size_t)(t->key_count - idx - 1));
    t->key_count--;
    t->last_key = 0;
    if (t->key_count == 0) {
        free(t->keys);
        t->keys = nullptr;
        t->key_capacity = 0;
    }
    return 0;
}

int sync_apply_edits(sync_track *t, const track_edit *edits, int count)
{
    size_t capacity = (size_t)t->key_count + (size_t)count;
    track_key *merged = capacity ? (track_key *)malloc(sizeof(track_key) * capacity) : nullptr;
    if (capacity && !merged) {
        return -1;
    }
    // NOTE: one merge of the sorted keys with the sorted edits; an edit wins over the key at its row.
    size_t used = 0;
    int at = 0;
    for (int e = 0; e < count; e++) {
        engineAssert(e == 0 || edits[e - 1].key.row < edits[e].key.row);
        int32_t row = edits[e].key.row;
        while (at < t->key_count && t->keys[at].row < row) {
            merged[used++] = t->keys[at++];
        }
        if (at < t->key_count && t->keys[at].row == row) {
            at++;
        }
        if (!edits[e].remove) {
            merged[used++] = edits[e].key;
        }
    }
    while (at < t->key_count) {
        merged[used++] = t->keys[at++];
    }
    if (used > (size_t)MAX_TRACK_KEYS) {
        free(merged);
        return -1;
    }
    free(t->keys);
    t->keys = used ? merged : nullptr;
    t->key_count = (int)used;
    t->key_capacity = used ? (int)std::min(capacity, (size_t)MAX_TRACK_KEYS) : 0;
    t->last_key = 0;
    if (!used) {
        free(merged);
    }
    return 0;
}

void sync_clear_keys(sync_track *t)
{
    free(t->keys);
    t->keys = nullptr;
    t->key_count = 0;
    t->key_capacity = 0;
    t->last_key = 0;
}

int sync_track_file_path(char *path, const char *base_path, const char *name)
{
    int length = snprintf(path, TRACK_PATH_SIZE, "%s_%s%s", base_path, name, TRACK_FILE_EXTENSION);
    if (length < 0 || length >= TRACK_PATH_SIZE) {
        path[0] = '\0';
        return -1;
    }
    return 0;
}

// Reads a little-endian 32-bit word.
static uint32_t readWord(const unsigned char *bytes)
{
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// Writes a little-endian 32-bit word.
static void writeWord(unsigned char *bytes, uint32_t word)
{
    for (int i = 0; i < 4; i++) {
        bytes[i] = (unsigned char)(word >> (8 * i));
    }
}

// Decodes one key record; the reason it is refused, or null.
static const char *decodeKey(const unsigned char *record, const track_key *previous, track_key *key,
                             char *reason, size_t reasonSize, int index)
{
    uint32_t valueBits = readWord(record + 4);
    key->row = (int32_t)readWord(record);
    memcpy(&key->value, &valueBits, sizeof(float));
    unsigned type = record[8];
    if (type >= (unsigned)KEY_TYPE_COUNT) {
        snprintf(reason, reasonSize, "key %d has interpolation type %u (types are 0 to %d)", index, type,
                 KEY_TYPE_COUNT - 1);
        return reason;
    }
    key->type = (key_type)type;
    if (previous && key->row <= previous->row) {
        snprintf(reason, reasonSize, "rows not strictly increasing at key %d (row %d after row %d)", index,
                 (int)key->row, (int)previous->row);
        return reason;
    }
    return nullptr;
}

// Reads the keys of an open track file; the reason it is refused, or null.
static const char *readKeys(void *handle, const sync_io_callbacks *io, std::vector<track_key> &keys,
                            char *reason, size_t reasonSize)
{
    unsigned char header[TRACK_FILE_HEADER_SIZE];
    if (io->read(header, 1, sizeof(header), handle) != sizeof(header)) {
        return "truncated before its key count";
    }
    int32_t count = (int32_t)readWord(header);
    if (count < 0) {
        snprintf(reason, reasonSize, "negative key count %d", (int)count);
        return reason;
    }
    if (count > MAX_TRACK_KEYS) {
        snprintf(reason, reasonSize, "key count %d above the limit of %d", (int)count, MAX_TRACK_KEYS);
        return reason;
    }
    for (int i = 0; i < count; i++) {
        unsigned char record[TRACK_FILE_KEY_SIZE];
        if (io->read(record, 1, sizeof(record), handle) != sizeof(record)) {
            snprintf(reason, reasonSize, "truncated after %d of %d keys", i, (int)count);
            return reason;
        }
        track_key key;
        if (decodeKey(record, keys.empty() ? nullptr : &keys.back(), &key, reason, reasonSize, i)) {
            return reason;
        }
        keys.push_back(key);
    }
    return nullptr;
}

int sync_track_load(sync_track *t, const char *path, const sync_io_callbacks *io)
{
    void *handle = io->open(path, "rb");
    if (!handle) {
        return -1;
    }
    std::vector<track_key> keys;
    char reason[160];
    const char *refusal = readKeys(handle, io, keys, reason, sizeof(reason));
    io->close(handle);
    if (refusal) {
        debugLog(LOG_ERROR, "Track file '%s' refused: %s", path, refusal);
        return -1;
    }
    if (keys.empty()) {
        return 0;
    }
    track_key *copy = (track_key *)malloc(sizeof(track_key) * keys.size());
    if (!copy) {
        debugLog(LOG_ERROR, "Out of memory for the %zu keys of track file '%s'", keys.size(), path);
        return -1;
    }
    memcpy(copy, keys.data(), sizeof(track_key) * keys.size());
    sync_clear_keys(t);
    t->keys = copy;
    t->key_count = (int)keys.size();
    t->key_capacity = t->key_count;
    t->last_key = 0;
    return 0;
}

int sync_track_file_has_keys(const char *path)
{
    const char *refusal = nullptr;
    FILE *file = fileOpenRegular(path, &refusal);
    if (!file) {
        return 0;
    }
    unsigned char bytes[TRACK_FILE_HEADER_SIZE + 1];
    size_t got = fread(bytes, 1, sizeof(bytes), file);
    fclose(file);
    if (got == TRACK_FILE_HEADER_SIZE && readWord(bytes) == 0) {
        return 0;
    }
    return got > 0 ? 1 : 0;
}

// Writes the whole track to an open file; 0, or -1 when a write fails.
static int writeKeys(const sync_track *t, FILE *file)
{
    unsigned char header[TRACK_FILE_HEADER_SIZE];
    writeWord(header, (uint32_t)t->key_count);
    if (fwrite(header, 1, sizeof(header), file) != sizeof(header)) {
        return -1;
    }
    for (int i = 0; i < t->key_count; i++) {
        unsigned char record[TRACK_FILE_KEY_SIZE];
        uint32_t valueBits;
        memcpy(&valueBits, &t->keys[i].value, sizeof(float));
        writeWord(record, (uint32_t)t->keys[i].row);
        writeWord(record + 4, valueBits);
        record[8] = (unsigned char)t->keys[i].type;
        if (fwrite(record, 1, sizeof(record), file) != sizeof(record)) {
            return -1;
        }
    }
    return 0;
}

int sync_track_save(const sync_track *t, const char *path)
{
    // NOTE: written beside the file and renamed over it, so a failed save keeps the old keys.
    std::string temporary = std::string(path) + TRACK_TEMPORARY_SUFFIX;
    FILE *file = fopen(temporary.c_str(), "wb");
    if (!file) {
        debugLog(LOG_ERROR, "Could not write track file '%s'", temporary.c_str());
        return -1;
    }
    int failed = writeKeys(t, file);
    failed |= fclose(file);
    if (failed || fileReplace(temporary.c_str(), path) != 0) {
        debugLog(LOG_ERROR, "Could not write track file '%s'", path);
        remove(temporary.c_str());
        return -1;
    }
    return 0;
}

// fopen for the I/O callbacks.
static void *stdioOpen(const char *path, const char *mode)
{
    // NOTE: a track file that is no regular file (a named pipe) is refused, not waited on.
    return mode[0] == 'r' ? fileOpenForReading(path) : fopen(path, mode);
}

// fread for the I/O callbacks.
static size_t stdioRead(void *buffer, size_t size, size_t count, void *handle)
{
    return fread(buffer, size, count, (FILE *)handle);
}

// fclose for the I/O callbacks.
static int stdioClose(void *handle)
{
    return fclose((FILE *)handle);
}

const sync_io_callbacks *sync_stdio_callbacks()
{
    static const sync_io_callbacks STDIO = {stdioOpen, stdioRead, stdioClose};
    return &STDIO;
}
