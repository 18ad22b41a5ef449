// The sync device: owns a demo's sync tracks and keeps them filled, from the
// sync editor over TCP while an author edits, or from .track files otherwise.
#pragma once

#include <cstddef>

#include "system/rocket/socket.h"
#include "system/rocket/track.h"

constexpr size_t SYNC_INPUT_SIZE = 4096;              // bytes of editor input kept between frames
constexpr int SYNC_UPDATE_COMMAND_LIMIT = 4096;       // editor commands applied in one update; the rest wait
constexpr int SYNC_GREETING_TIMEOUT_MS = 1000;        // a connection attempt is given up after this
constexpr int SYNC_RETRY_INTERVAL_MS = 1000;          // shortest time between two connection attempts
constexpr size_t SYNC_GREETING_SIZE = 12;             // bytes of the editor's greeting

// Where the connection to the editor stands.
enum sync_link_state {
    SYNC_LINK_DOWN = 0,     // no connection; a new attempt waits for the retry interval
    SYNC_LINK_CONNECTING,   // the TCP connection is being made
    SYNC_LINK_GREETING,     // our greeting is sent; the editor's is awaited
    SYNC_LINK_UP,           // greeted: commands flow
};

struct sync_edit_batch;  // the key edits of this update not yet applied to their tracks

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
    sync_link_state link;              // where the connection stands
    long long link_started_ms;         // when the last connection attempt began (monotonic), -1 never
    unsigned char greeting[SYNC_GREETING_SIZE];  // the editor's greeting as far as it has arrived
    size_t greeting_used;              // bytes of greeting arrived
    sync_edit_batch *batch;            // owned; applied before anything reads the keys again
    const sync_io_callbacks *io_cb;    // how track files are read
    int editor_mode;                   // tracks come from the editor, not from their files
    unsigned char input[SYNC_INPUT_SIZE];  // editor input not yet handled
    size_t input_used;                 // bytes of input in use
    int row_from_editor;               // the editor moved the row during this update: nothing is reported back
    unsigned edit_serial;              // counts the updates that changed keys, so a paused picture follows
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
// Connects to the editor, waiting at most SYNC_GREETING_TIMEOUT_MS, and asks it for every track again;
// 0, or -1 when nobody answers. For start-up; frames use sync_device_poll_connection.
int sync_device_connect(sync_device *d, const char *host, unsigned short port);
// Takes the connection as far as it goes without waiting: starts an attempt when none runs and the last
// began SYNC_RETRY_INTERVAL_MS ago, gives it up after SYNC_GREETING_TIMEOUT_MS; once greeted, every track
// is emptied and asked of the editor again. Returns the state reached.
sync_link_state sync_device_poll_connection(sync_device *d, const char *host, unsigned short port);
// Applies at most SYNC_UPDATE_COMMAND_LIMIT editor commands that have arrived and reports the row when
// it moved (played or sought while paused); 0, or -1 without connection.
int sync_device_update(sync_device *d, int row, const sync_callbacks *cb, void *param);
// Writes every track to its .track file, except that an empty track whose keys the editor did not
// delete never replaces a file that holds keys (logged).
void sync_device_save_tracks(sync_device *d);
// Writes one track to its .track file under the same rule; 0, or -1 when it was kept or failed (logged).
int sync_device_save_track(const sync_device *d, const sync_track *t);
// Writes the tracks the editor changed (a key set or deleted) since they were last asked of it, under
// the same rule; the others keep their files as they are.
void sync_device_save_changed_tracks(sync_device *d);
