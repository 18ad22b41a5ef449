// The demo clock: demo time with pause, seek, end time, tempo, frame pacing,
// step counters and the time strings used everywhere.
#pragma once

constexpr int TIME_STRING_SIZE = 16;  // bytes of every time text buffer
constexpr float TIME_NONE = -1.0f;     // "N/A": no time (no end)
constexpr float TIME_MALFORMED = -2.0f;  // text not in time format

struct TimerCounter {
    char *name;           // own copy of the measured step's name
    double startSeconds;  // tick time at start
};

// Resets the clock state to its start-up values (no end time set, not paused).
void timerReset();
// Starts the clock at demo time 0 with the given end time (-1 never ends).
void timerInit(float endTime);
// Refreshes the demo time and the frame-rate display; once per frame.
void timerUpdate();
// Toggles pause; the music follows.
void timerPause();
// Returns 1 while paused.
int timerIsPaused();
// Returns 1 when an end time is set and reached.
int timerIsEnded();
// Seeks by delta seconds, clamped at 0; the music follows.
void timerMoveTime(float delta);
// Seeks to an absolute demo time.
void timerSetTime(float seconds);
// Returns the current demo time in seconds.
float timerGetTime();
// Makes the clock read seconds until timerLeaveStepTime (the music stays); returns what it read.
float timerEnterStepTime(float seconds);
// Puts back the time timerEnterStepTime returned.
void timerLeaveStepTime(float previous);
// Returns the end time in seconds (-1 none).
float timerGetEndTime();
// Paces the frame: at least 2 ms per frame.
void timerFrameDelay();
// Stops reading the ticks and puts the clock at exactly that demo time; seeks move it, frames don't.
void timerSetFixedTime(float seconds);
// Sleeps for ms milliseconds.
void timerSleep(unsigned ms);

// Returns the tempo in beats per minute.
double timerGetBeatsPerMinute();
// Sets the tempo in beats per minute.
void timerSetBeatsPerMinute(double beatsPerMinute);
// Returns the current beat: demo time in minutes times the tempo.
double timerGetCurrentBeat();

// Starts measuring a named step.
TimerCounter *timerCounterStart(const char *name);
// Logs and returns the duration of a step and frees its counter.
double timerCounterEnd(TimerCounter *counter);

// Writes the current demo time as "m:ss.mmm" into a 16-byte buffer.
void timerSetTimeString(char *timeString);
// Parses "m:ss[.fff]" with an optional leading '#'; -1 for null or "N/A", -2 when malformed.
float convertTimeToSeconds(const char *text);
// As convertTimeToSeconds, but a text without both minutes and seconds is malformed (-2) instead of
// reading as 0: for switches, where a mistyped time must not pass unnoticed.
float convertTimeToSecondsStrict(const char *text);
// Writes seconds as "m:ss.mmm" into a 16-byte buffer.
void convertSecondsToTime(char *time, float seconds);
// Writes seconds as "#m:ss.mmm" into a 16-byte buffer.
void convertSecondsToAbsoluteTime(char *time, float seconds);
