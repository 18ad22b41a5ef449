// The timeline of tool mode (Ctrl+4): over the bottom of the picture, the scenes as named bars
// on a time axis, the playhead, the loop range, the music's loudness as a strip and the current
// value of every sync track the demo uses. A click on it seeks there. Drawn in window pixels with
// its own GL state, given back whole; hidden, it draws nothing.
#pragma once

constexpr int TIMELINE_MARGIN = 8;          // window pixels around the axis, left and right
constexpr int TIMELINE_AXIS_HEIGHT = 14;    // the axis with its second ticks, at the bottom
constexpr int TIMELINE_STRIP_HEIGHT = 24;   // the loudness strip above the axis
constexpr int TIMELINE_LANE_HEIGHT = 17;    // one row of scene bars
constexpr int TIMELINE_MAX_LANES = 12;      // scenes that overlap more share the top lane
constexpr int TIMELINE_TEXT_HEIGHT = 15;    // one line of text: the status and each sync track
constexpr int TIMELINE_MAX_TRACK_LINES = 8; // sync tracks listed; more are counted on the last line
constexpr float TIMELINE_DEFAULT_SECONDS = 60;  // the axis without a demo length, scenes or music

// A window rectangle in pixels, y from the bottom edge: [x0, x1) x [y0, y1).
struct TimelineRect {
    int x0, y0, x1, y1;
};

// Hides the timeline (start-up value).
void timelineReset();
// Shows or hides the timeline; the next frame is drawn either way.
void timelineToggle();
// Returns 1 while the timeline is shown.
int timelineIsShown();
// Draws the timeline over the picture (the player's tool step, on drawn frames only).
void timelineDraw();
// A mouse press at window pixels (y from the bottom): seeks to the time under it when it falls on
// the timeline's panel between the axis ends; 1 when it did.
int timelineClick(int x, int y);
// Returns the seconds the axis spans from 0.
float timelineLength();
// Returns the window x of a demo time on the axis.
int timelineXOf(float seconds);
// Returns the demo time at window x (clamped to the axis).
float timelineTimeAt(int x);
// Writes the window rectangle of the panel.
void timelinePanel(TimelineRect *rect);
// Writes the bar of the scene of that name (top level or child); 1 when it has one.
int timelineSceneBar(const char *name, TimelineRect *rect);
