// The sync editor integration: the demo's sync device, connected to the editor
// in tool mode, its row following the demo clock; tracks from files otherwise.
#pragma once

#include "system/rocket/track.h"

constexpr const char *SYNC_EDITOR_HOST = "127.0.0.1";  // the editor runs on this machine
constexpr unsigned short SYNC_EDITOR_PORT = 1338;       // the editor's TCP port, unless the variable below says
constexpr const char *SYNC_EDITOR_PORT_VARIABLE = "DEMOENGINE_SYNC_PORT";  // environment: another editor port
constexpr const char *SYNC_TRACK_BASE = "sync/sync";  // track files under the data directory
constexpr int SYNC_BASE_PATH_SIZE = 2048;                  // bytes of the base path, terminator included

// Creates the sync device and, in tool mode, connects to the editor (on the port DEMOENGINE_SYNC_PORT names,
// 1338 without it); 1, or -1 when the device can't be made.
int syncEditorInit();
// Once per frame: the row from the clock, the editor's commands, the row reported back; never waits.
void syncEditorUpdate();
// Saves the tracks the editor changed, when it was connected, and frees the device.
void syncEditorDeinit();
// Returns the track of that name, created and loaded on first use.
sync_track *syncEditorGetTrack(const char *name);
// Returns the track's value at this frame's row.
double syncEditorGetTrackCurrentValue(const sync_track *track);
// Returns the number of tracks the demo has asked for.
int syncEditorGetTrackCount();
// Returns the track at index in the order they were asked for, or null outside 0 to count - 1.
const sync_track *syncEditorGetTrackAt(int index);
// Sets the rows per beat (at least 1).
void syncEditorSetRowsPerBeat(int rowsPerBeat);
// Returns the rows per beat.
int syncEditorGetRowsPerBeat();
// Returns the track at index for editing in the engine, or null outside 0 to count - 1.
sync_track *syncEditorEditTrackAt(int index);
// Writes the track at index to its file (never an empty track over a file with keys, unless keys were
// deleted); 0, or -1 when kept or failed (logged).
int syncEditorSaveTrack(int index);
// Returns the track file base path (data directory included), or "" before the device exists.
const char *syncEditorBasePath();
// Returns 1 once the start-up connection to the editor succeeded.
int syncEditorIsConnected();
// Returns this frame's row.
double syncEditorGetCurrentRow();
