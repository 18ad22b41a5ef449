// Frame times: each drawn frame's time split into scripts, engine work and the wait for the driver
// and the buffer swap, each phase told apart into the main thread's own work (its CPU time) and its
// waiting; the strip of the last frames that tool mode shows, one log line for a frame over its
// budget, and the totals a capture prints.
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

// One recorded frame: per phase, the seconds it lasted and the main thread's CPU seconds in them
// (never more than the span); the rest of the span is waiting.
struct FrameTime {
    double seconds[FRAME_PHASE_COUNT];
    double workSeconds[FRAME_PHASE_COUNT];
};

// A reading of both clocks, where a span begins.
struct FrameClock {
    double wall;  // steady clock, seconds
    double cpu;   // the calling thread's CPU clock, seconds
};

// Forgets every frame, the totals and the open frame; hides the strip.
void frameTimesReset();
// Seconds on a steady clock, for the callers' own spans.
double frameTimesNow();
// Both clocks now, the start of a span for frameTimesAddSince.
FrameClock frameTimesClock();
// Opens a frame now, unless one is open (the main loop opens it before the timer and sync work).
void frameTimesBegin();
// Adds a span to a phase of the open frame, naming what took it (an effect, "refresh", "swap"):
// seconds long, of which workSeconds on the main thread's CPU (capped at seconds).
void frameTimesAdd(FramePhase phase, const char *name, double seconds, double workSeconds);
// Adds the span from begin to now, on both clocks, to a phase of the open frame.
void frameTimesAddSince(FramePhase phase, const char *name, FrameClock begin);
// Closes the open frame; a drawn frame is recorded and, over its budget, logged (rate-limited).
void frameTimesEnd(int drawn);
// Recorded frames, at most FRAME_TIME_HISTORY.
int frameTimesCount();
// The recorded frame age frames ago (0 the latest); zeros beyond the record.
FrameTime frameTimesAt(int age);
// Sums per phase of every drawn frame since the reset, and their number.
void frameTimesTotals(FrameTime *sums, int *frames);
// Shows or hides the strip.
void frameTimesToggleView();
// 1 while the strip is shown.
int frameTimesViewShown();
// Draws the strip, its scale, figures and legend over a width x height window, from bottom pixels
// above the window's lower edge up (over nothing the caller keeps below), with its own GL state.
void frameTimesDraw(int width, int height, int bottom);
// Pixels above bottom that frameTimesDraw covers in a window of that height.
int frameTimesDrawHeight(int height);
// Writes the figures the strip shows over the recorded frames: the average and the worst frame,
// each with its work, in milliseconds (and the CPU clock's tick when it is coarse).
void frameTimesDescribe(char *text, int size);
