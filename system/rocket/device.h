// The sync device: owns a demo's sync tracks and keeps them filled, from the
// sync editor over TCP while an author edits, or from .track files otherwise.
#pragma once

#include <cstddef>

#include "system/rocket/socket.h"
#include "system/rocket/track.h"

constexpr size_t SYNC_INPUT_SIZE = 4096;              // bytes of editor input kept between frames
constexpr size_t SYNC_UPDATE_BYTE_LIMIT = 1 << 20;    // bytes of editor input taken in one update
constexpr int SYNC_GREETING_TIMEOUT_MS = 1000;        // wait for the editor's greeting

// The tracks in creation order; a track's index is its number on the wire.
struct sync_track_set {
    sync_track **track_list;  // heap array of heap records
    int num_tracks;
};

// What the editor may ask of the demo during an update; each member may be null.
struct sync_callbacks {
    void (*on_pause)(void *param, int flag);   // pause (1) or play (0)
    void (*on_set_row)(void *param, int row);  // the editor's cursor moved
    int (*on_query_playing)(void *param);      // non-zero while the demo plays
};

struct sync_device {
    char *base_path;                   // own copy; track files are base_path_name.track
    sync_track_set data;               // the tracks
    int last_row;                      // last row reported to the editor, -1 none
    sync_socket socket_fd;             // connection to the editor, SYNC_SOCKET_NONE when none
    const sync_io_callbacks *io_cb;    // how track files are read
    int editor_mode;                   // tracks come from the editor, not from their files
    unsigned char input[SYNC_INPUT_SIZE];  // editor input not yet handled
    size_t input_used;                 // bytes of input in use
};

// Creates a device whose track files start with base_path; null when out of memory.
sync_device *sync_device_new(const char *base_path);
// Frees every track, the base path and the device.
void sync_device_free(sync_device *d);
// Sets whether tracks are asked of the editor (1) or read from their files (0).
void sync_device_set_editor_mode(sync_device *d, int on);
// Returns the track of that name, created and loaded on first use; its address never changes.
sync_track *sync_device_get_track(sync_device *d, const char *name);
// Asks the editor for the track's keys (editor mode) or reads its file; 0, or -1 on failure.
int get_track_data_editor(sync_device *d, sync_track *t);
// Connects to the editor and asks it for every track again; 0, or -1 when nobody answers.
int sync_device_connect(sync_device *d, const char *host, unsigned short port);
// Applies every editor command that has arrived and reports the row; 0, or -1 without connection.
int sync_device_update(sync_device *d, int row, const sync_callbacks *cb, void *param);
// Writes every track to its .track file.
void sync_device_save_tracks(sync_device *d);
