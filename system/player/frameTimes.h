// Frame times: each drawn frame's time split into scripts, engine work and the wait for the
// driver and the buffer swap; the strip of the last frames that tool mode shows, one log line
// for a frame over its budget, and the totals a capture prints.
#pragma once

constexpr int FRAME_TIME_HISTORY = 300;              // frames the strip shows
constexpr double FRAME_BUDGET_SECONDS = 1.0 / 60.0;  // a frame's budget at 60 frames a second
constexpr double OVER_BUDGET_LOG_SECONDS = 1.0;      // at most one over-budget line per this many seconds

// The parts of a frame.
enum FramePhase {
    FRAME_PHASE_SCRIPTS = 0,  // script effects' run methods, with the engine calls they make
    FRAME_PHASE_ENGINE,       // everything else: timer, sync, sound, native effects, overlay, refresh
    FRAME_PHASE_SWAP,         // the buffer swap: waiting for the driver to finish the frame
    FRAME_PHASE_COUNT
};

// One recorded frame: seconds per phase.
struct FrameTime {
    double seconds[FRAME_PHASE_COUNT];
};

// Forgets every frame, the totals and the open frame; hides the strip.
void frameTimesReset();
// Seconds on a steady clock, for the callers' own spans.
double frameTimesNow();
// Opens a frame now, unless one is open (the main loop opens it before the timer and sync work).
void frameTimesBegin();
// Adds a span to a phase of the open frame, naming what took it (an effect, "refresh", "swap").
void frameTimesAdd(FramePhase phase, const char *name, double seconds);
// Closes the open frame; a drawn frame is recorded and, over its budget, logged (rate-limited).
void frameTimesEnd(int drawn);
// Recorded frames, at most FRAME_TIME_HISTORY.
int frameTimesCount();
// The recorded frame age frames ago (0 the latest); zeros beyond the record.
FrameTime frameTimesAt(int age);
// Sums per phase of every drawn frame since the reset, and their number.
void frameTimesTotals(double seconds[FRAME_PHASE_COUNT], int *frames);
// Shows or hides the strip.
void frameTimesToggleView();
// 1 while the strip is shown.
int frameTimesViewShown();
// Draws the strip over the bottom of a width x height window, with its own GL state.
void frameTimesDraw(int width, int height);
