// How the track editor looks: where its rows, columns, music column and curve go in the window,
// and their drawing from one view record. Window pixels from the top left.
#pragma once

#include <vector>

constexpr int TRACK_EDITOR_ROW_HEIGHT = 14;       // window pixels of one row
constexpr int TRACK_EDITOR_TITLE_HEIGHT = 16;     // the title line at the top
constexpr int TRACK_EDITOR_HEADER_HEIGHT = 16;    // the track names under it
constexpr int TRACK_EDITOR_NUMBER_WIDTH = 48;     // the row numbers, at the left
constexpr int TRACK_EDITOR_MUSIC_WIDTH = 40;      // the music column, after the row numbers
constexpr int TRACK_EDITOR_COLUMN_WIDTH = 80;     // one track's column
constexpr int TRACK_EDITOR_CURVE_HEIGHT = 64;     // the curve under the grid
constexpr int TRACK_EDITOR_BEATS_PER_BAR = 4;     // a stronger line every this many beats

// What the editor shows this frame.
struct TrackEditorView {
    int cursorTrack, cursorRow;
    int selecting;                    // the block from the anchor to the cursor is selected
    int anchorTrack, anchorRow;
    int firstTrack;                   // leftmost track shown
    const char *entry;                // typed entry, "" none
    const char *status;               // last refusal or report, "" none
    int readOnly;                     // an outside editor owns the keys
    int changedTracks;                // tracks with unsaved edits
    const std::vector<int> *bookmarks;  // ascending rows
    double demoRow;                   // the demo's row this frame
    int rowsPerBeat;
    double secondsPerRow;
};

// Where everything goes for a window size.
struct TrackEditorLayout {
    int width, height;
    int rows;          // rows shown
    int topRow;        // row at the top of the grid
    int gridTop;       // y of the first row
    int columns;       // track columns shown
    int firstTrack;    // leftmost track shown (the cursor's column kept in view)
    int gridLeft;      // x of the first track column
    int curveTop, curveBottom;  // the curve's band
};

// Lays the editor out in a window of width x height for a view.
TrackEditorLayout trackEditorViewLayout(const TrackEditorView *view, int width, int height);
// The value range the curve spans for a track over the rows shown; low < high.
void trackEditorViewCurveRange(int track, const TrackEditorLayout *layout, float *low, float *high);
// Returns the y of a value in the curve's band.
int trackEditorViewCurveY(const TrackEditorLayout *layout, float value, float low, float high);
// Returns the x of the middle of a row in the curve's band.
int trackEditorViewCurveX(const TrackEditorLayout *layout, double row);
// Draws the editor over the picture with the engine's GL state given back whole.
void trackEditorViewDraw(const TrackEditorView *view, const TrackEditorLayout *layout);
