// Sync tracks: named keyframed curves over rows, their interpolation,
// the key edits the editor sends, and the .track files they are stored in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/datatypes/handle.h"

// How the curve goes from a key to the next one.
enum key_type {
    KEY_HOLD = 0,        // steps at each key
    KEY_LERP = 1,        // straight line
    KEY_SMOOTHSTEP = 2,  // eased at both ends
    KEY_SQUARE = 3,      // eased at the start
};
constexpr int KEY_TYPE_COUNT = 4;           // interpolation types
constexpr int MAX_TRACK_KEYS = 1 << 24;     // keys in one track
#ifdef _WIN32
constexpr int TRACK_PATH_SIZE = 260;        // bytes of a track file path, terminator included (MAX_PATH there)
#else
constexpr int TRACK_PATH_SIZE = 4096;       // bytes of a track file path, terminator included
#endif
constexpr size_t TRACK_FILE_KEY_SIZE = 9;   // bytes of one key in a .track file
constexpr size_t TRACK_FILE_HEADER_SIZE = 4;  // bytes of the key count in a .track file

// What the editor did to a track since the device was made (bits of sync_track.edits).
constexpr int TRACK_KEY_SET = 1;      // the editor set a key
constexpr int TRACK_KEY_DELETED = 2;  // the editor deleted a key

// One keyframe.
struct track_key {
    int32_t row;    // row at which the key sits
    float value;    // value at that row
    key_type type;  // interpolation to the next key
};

// One named curve; keys sorted by strictly increasing row.
struct sync_track {
    char *name = nullptr;       // own copy
    track_key *keys = nullptr;  // heap array of key_capacity keys, grown by doubling; null when empty
    int key_count = 0;          // keys in use
    int key_capacity = 0;       // keys the array holds room for
    Handle handle = 0;          // what scripts hold; ends when the device frees the track
    int edits = 0;              // TRACK_KEY_SET and TRACK_KEY_DELETED bits; 0 while the editor changed nothing
    // NOTE: only a search hint: checked against the keys before use, so a stale one costs a search, never a value.
    mutable int last_key = 0;   // first key of the interval the last look-up used; 0 after every edit
};

// One edit of a batch: a key to put in place, or the row of a key to remove.
// The sync track kind: tracks are owned by their device, so only their handles use it.
extern const Kind SYNC_TRACK_KIND;

struct track_edit {
    track_key key;  // the key to set; only its row when removing
    int remove;     // non-zero: remove the key at key.row (a row without key is left alone)
};

// The file functions through which track files are read.
struct sync_io_callbacks {
    void *(*open)(const char *path, const char *mode);                // handle, or null
    size_t (*read)(void *buffer, size_t size, size_t count, void *handle);  // items read
    int (*close)(void *handle);                                       // 0 on success
};

// Index of the key at row, or minus the insertion point minus 1.
int sync_find_key(const sync_track *t, int row);
// Value of the track at a fractional row: constant outside its keys, interpolated between;
// tries the interval of the last look-up and the next one before searching.
double sync_get_val(const sync_track *t, double row);
// Puts a key in place (replacing one at the same row): a search and the move of the keys after it;
// 0, or -1 when the track can't grow.
int sync_insert_key(sync_track *t, const track_key *k);
// Applies edits sorted by strictly increasing row in one pass over the keys; 0, or -1 when the
// keys can't be had or would pass MAX_TRACK_KEYS (the track is then unchanged).
int sync_apply_edits(sync_track *t, const track_edit *edits, int count);
// Removes the key at row (the room stays for later keys); 0, or -1 when there is no key at that row.
int sync_del_key(sync_track *t, int row);
// Frees every key of the track and sets its key count to 0.
void sync_clear_keys(sync_track *t);
// Writes base_name.track into path (TRACK_PATH_SIZE bytes); 0, or -1 when it does not fit.
int sync_track_file_path(char *path, const char *base_path, const char *name);
// Reads the keys of an empty track from its file; 0, or -1 when missing or refused (logged).
int sync_track_load(sync_track *t, const char *path, const sync_io_callbacks *io);
// Returns 1 when the file at path exists and is anything but a track file of no keys.
int sync_track_file_has_keys(const char *path);
// Writes the track to its file through a temporary file; 0, or -1 on failure (logged).
int sync_track_save(const sync_track *t, const char *path);
// The C library's file functions, for sync_track_load.
const sync_io_callbacks *sync_stdio_callbacks();
