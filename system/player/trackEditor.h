// The track editor of tool mode (Ctrl+E): the demo's sync tracks as columns over rows beside the
// music's loudness, onsets and beats, with a cursor, a selection, bookmarks and a curve of the
// cursor's track. Keys typed, deleted, pasted, stepped and dragged go through one undo history
// (system/rocket/trackEdit); Ctrl+S saves the changed tracks. Read-only while an outside editor
// is connected. Drawn over the picture in window pixels; never in a capture.
#pragma once

#include "system/player/trackEditorView.h"
#include "system/rocket/track.h"

constexpr int TRACK_EDITOR_ENTRY_SIZE = 32;       // bytes of a typed entry, terminator included
constexpr float TRACK_EDITOR_STEP = 0.1f;         // + and - on a selection
constexpr float TRACK_EDITOR_BIG_STEP = 1.0f;     // with Shift
constexpr const char *TRACK_EDITOR_BOOKMARK_SUFFIX = ".bookmarks";  // after the track base path

// The keys the editor reads, whatever the window system calls them.
enum TrackEditorKey {
    TRACK_EDITOR_KEY_NONE = 0,
    TRACK_EDITOR_KEY_UP,
    TRACK_EDITOR_KEY_DOWN,
    TRACK_EDITOR_KEY_LEFT,
    TRACK_EDITOR_KEY_RIGHT,
    TRACK_EDITOR_KEY_PAGE_UP,
    TRACK_EDITOR_KEY_PAGE_DOWN,
    TRACK_EDITOR_KEY_HOME,
    TRACK_EDITOR_KEY_END,
    TRACK_EDITOR_KEY_ENTER,
    TRACK_EDITOR_KEY_ESCAPE,
    TRACK_EDITOR_KEY_DELETE,
    TRACK_EDITOR_KEY_BACKSPACE,
    TRACK_EDITOR_KEY_SPACE,
    TRACK_EDITOR_KEY_PLUS,
    TRACK_EDITOR_KEY_MINUS,
    TRACK_EDITOR_KEY_CHARACTER,  // a printable character: digits, '.', 'e', letters for commands
};

// Hides the editor and forgets its cursor, selection and bookmarks (start-up value).
void trackEditorReset();
// Shows or hides the editor; the next frame is drawn either way.
void trackEditorToggle();
// Returns 1 while the editor is shown.
int trackEditorIsShown();
// A key pressed while the editor is shown; character for TRACK_EDITOR_KEY_CHARACTER (lower case).
// 1 when the editor used it (nothing else then acts on it).
int trackEditorKey(TrackEditorKey key, int character, int shift, int ctrl);
// A mouse button pressed (1 left, 4 and 5 the wheel) at window pixels from the top left; 1 when used.
int trackEditorMouseDown(int button, int x, int y);
// The pointer moved to window pixels from the top left (drags a key in the curve).
void trackEditorMouseMove(int x, int y);
// The left button went up: a drag ends as one undo step.
void trackEditorMouseUp();
// Draws the editor over the picture (the player's tool step, on drawn frames only).
void trackEditorDraw();
// Sets a key of a track at the demo's current row through the undo history (scripts); outside tool
// mode it logs one line, once, and does nothing. 0, or -1 when refused.
int trackEditorSetKeyAtCurrentRow(const sync_track *track, double value);
// Returns the bookmarked rows, ascending, and their count in count.
const int *trackEditorBookmarks(int *count);
// Saves the tracks with unsaved edits, logging it (quitting).
void trackEditorDeinit();
