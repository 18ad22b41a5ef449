// Key edits made in the engine on the demo's sync tracks: set, delete, interpolation, copy, cut,
// paste and value steps over blocks of rows and tracks, every one undoable, and the save of the
// tracks they changed. Tracks are named by their index in the order the demo asked for them.
#pragma once

#include <cstddef>
#include <vector>

#include "system/rocket/track.h"

constexpr int TRACK_EDIT_UNDO_STEPS = 1000;           // edits kept for undo; the oldest is dropped first
constexpr size_t TRACK_EDIT_UNDO_KEYS = 1u << 22;     // key changes kept over all undo steps (about 100 MB)
constexpr size_t TRACK_EDIT_CLIPBOARD_KEYS = 1u << 22;  // keys a copy holds at most
constexpr int TRACK_EDIT_STATUS_SIZE = 160;           // bytes of the last refusal or report
constexpr int TRACK_EDIT_MAX_BOOKMARKS = 4096;        // bookmarked rows kept; more are refused
constexpr int TRACK_EDIT_MAX_ROW = 1 << 30;           // rows a cursor or bookmark reaches at most

// A block of rows and tracks, both ends included.
struct TrackEditBlock {
    int track0, track1;
    int row0, row1;
};

// Forgets the history, the clipboard and which tracks changed.
void trackEditReset();
// Sets the key at row of a track to value: a new key takes the interpolation of the key before it
// (linear for the first). One undo step; 0, or -1 when refused (status).
int trackEditSetKey(int track, int row, float value);
// Parses text as a finite float and sets it as trackEditSetKey does; -1 with a status when it is none.
int trackEditEnterKey(int track, int row, const char *text);
// Deletes every key in the block; the keys deleted (an undo step when any).
int trackEditDelete(const TrackEditBlock *block);
// Cycles the interpolation of the key at or above row: hold, linear, smooth, ramp; 0, or -1 without one.
int trackEditCycleType(int track, int row);
// Copies the keys of the block, rows relative to its first row; the keys copied.
int trackEditCopy(const TrackEditBlock *block);
// Copies then deletes the keys of the block; the keys cut.
int trackEditCut(const TrackEditBlock *block);
// Pastes the clipboard with its first row and track at track, row: its rows replace the keys there
// (a block wider than the tracks left is cut at the last one, with a status); keys pasted, or -1.
int trackEditPaste(int track, int row);
// Adds delta to the value of every key in the block; the keys changed (one undo step).
int trackEditStep(const TrackEditBlock *block, float delta);
// Starts a group: every edit until trackEditEndGroup is one undo step (a drag).
void trackEditBeginGroup();
// Ends a group.
void trackEditEndGroup();
// Undoes the last edit; 1 when there was one.
int trackEditUndo();
// Redoes the last undone edit; 1 when there was one.
int trackEditRedo();
// Returns the undo steps held (for the bound's test).
int trackEditUndoDepth();
// Returns 1 while a track has edits not yet saved.
int trackEditIsChanged(int track);
// Returns the tracks with edits not yet saved.
int trackEditChangedCount();
// Saves every track with edits not yet saved; the tracks written.
int trackEditSaveChanged();
// Returns the last refusal or report ("" none) and clears it.
const char *trackEditTakeStatus();
// Reads a bookmark file's text: one row (0 to TRACK_EDIT_MAX_ROW) a line, at most TRACK_EDIT_MAX_BOOKMARKS,
// sorted and each once into rows; the lines that are no row are skipped and counted (returned).
int trackEditParseBookmarks(const char *text, size_t size, std::vector<int> *rows);
// Sets the refusal or report that trackEditTakeStatus returns.
void trackEditSetStatus(const char *format, ...);
