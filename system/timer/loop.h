// Looping a passage while authoring: the clock jumps from the loop's end back to its start,
// and the music and the sync editor follow the jump.
#pragma once

constexpr int LOOP_CAPTION_SIZE = 64;  // bytes of the caption text, terminator included

// Clears the loop and its start-up request.
void loopReset();
// Takes "START:END" (two time strings, e.g. 0:10:0:20.5) from the command line; 0 refuses it with a log line.
int loopSetRange(const char *text);
// Returns 1 when --loop was given; the loop then needs tool mode.
int loopIsRequested();
// Checks the command line's loop against tool mode; 0 after a log line when it can't run.
int loopCheckArguments(int toolMode);
// Checks the command line's loop against the demo's end (none when negative) once the scripts set it;
// 0 after a log line when the loop starts at or after the end, or ends after it.
int loopCheckRange(float demoEnd);
// Returns 1 while a loop ends at or before the demo's end: reaching the end then jumps back, the demo goes on.
int loopHoldsEnd(float demoEnd);
// Sets the loop start at a demo time (Ctrl+7); refused with a log line at or after the end.
void loopSetStart(float seconds);
// Sets the loop end at a demo time (Ctrl+8); refused with a log line at or before the start.
void loopSetEnd(float seconds);
// Clears the loop (Ctrl+9).
void loopClear();
// Returns 1 while both ends are set, and the range through start and end.
int loopGetRange(float *start, float *end);
// Once per frame after the clock: jumps back to the start once the running clock reaches the end.
void loopUpdate();
// Returns the caption text of the loop (" Loop: 0:10.000-0:20.500"), or "" without one.
const char *loopCaption();
