#include "system/timer/timer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL/SDL.h>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/debug/hooks.h"
#include "system/timer/loop.h"
#include "system/timer/sleep.h"

constexpr Uint32 PAUSED_SLEEP_MS = 100;     // idle per paused frame
constexpr int MIN_FRAME_MS = 2;             // shortest frame
constexpr float FPS_SAMPLE_SECONDS = 0.5f;  // frame-rate sampling interval
constexpr double DEFAULT_BEATS_PER_MINUTE = 120.0;

static struct {
    float time;
    float startOffset;
    int paused;
    float pausedAt;
    float endTime;
    int endMinutes, endSeconds;
    double beatsPerMinute;
    int fpsFrames;
    float fpsLastTime;
    int fixed;  // 1 while the capture drives the clock: the ticks are never read
    float fpsShown;  // the frame rate the caption shows: the last sample over a span of time that went forward
} clock_ = {0, 0, 0, 0, 0, 0, 0, DEFAULT_BEATS_PER_MINUTE, 0, 1.0f, 0, 0};

// Whole seconds of a time, clamped so that absurd times from seeks stay printable.
static int wholeSeconds(float seconds)
{
    if (!(seconds < (float)INT_MAX)) {
        return seconds > 0 ? INT_MAX : 0;
    }
    return seconds > (float)INT_MIN ? (int)seconds : INT_MIN;
}

// Seconds since SDL started.
static double tickTime()
{
    return SDL_GetTicks() / 1000.0;
}

// Updates the demo time from the ticks; while paused sleeps instead.
static void timerRefreshTime()
{
    if (clock_.fixed) {
        return;
    }
    if (clock_.paused) {
        sleepMilliseconds(PAUSED_SLEEP_MS);
        return;
    }
    clock_.time = (float)(tickTime() - clock_.startOffset);
    if (clock_.time < 0) {
        clock_.time = 0;
    }
}

// Samples the frame rate twice a second and shows it in the caption in verbose mode.
static void timerUpdateFps()
{
    clock_.fpsFrames++;
    float elapsed = clock_.time - clock_.fpsLastTime;
    if (fabsf(elapsed) < FPS_SAMPLE_SECONDS) {
        return;
    }
    // NOTE: a jump back makes the demo time's span negative: the last rate stays shown, never a negative one.
    if (elapsed > 0) {
        clock_.fpsShown = clock_.fpsFrames / elapsed;
    }
    if (isVerbose()) {
        int seconds = wholeSeconds(clock_.time);
        char suffix[128];
        snprintf(suffix, sizeof(suffix), "- Time: %d:%02d/%d:%02d FPS: %.f%s", seconds / 60, seconds % 60,
                 clock_.endMinutes, clock_.endSeconds, clock_.fpsShown, loopCaption());
        engineSetCaptionSuffix(suffix);
    }
    clock_.fpsFrames = 0;
    clock_.fpsLastTime = clock_.time;
}

// Moves the clock's origin so that the demo time moves by delta.
static void timerAdjustTime(float delta)
{
    if (clock_.paused || clock_.fixed) {
        clock_.pausedAt += delta;
        clock_.time += delta;
    }
    clock_.startOffset -= delta;
    timerRefreshTime();
    timerUpdateFps();
}

void timerReset()
{
    clock_ = {0, 0, 0, 0, 0, 0, 0, DEFAULT_BEATS_PER_MINUTE, 0, 1.0f, 0, 0};
}

void timerInit(float endTime)
{
    clock_.endTime = endTime;
    int whole = wholeSeconds(endTime);
    clock_.endMinutes = whole / 60;
    clock_.endSeconds = whole % 60;
    clock_.startOffset = (float)tickTime();
}

void timerUpdate()
{
    timerRefreshTime();
    timerUpdateFps();
}

void timerPause()
{
    if (clock_.paused) {
        clock_.paused = 0;
        timerRefreshTime();
        timerAdjustTime(clock_.pausedAt - clock_.time);
        debugLog(LOG_PLAIN, "Demo unpaused.");
    } else {
        clock_.paused = 1;
        clock_.pausedAt = clock_.time;
        debugLog(LOG_PLAIN, "Demo paused.");
    }
    hookMusicPause();
}

int timerIsPaused()
{
    return clock_.paused;
}

int timerIsEnded()
{
    return clock_.endTime != TIME_NONE && clock_.time >= clock_.endTime;
}

void timerMoveTime(float delta)
{
    if (!std::isfinite(delta)) {
        debugLog(LOG_ERROR, "Seek by %f seconds refused: not a finite time", delta);
        return;
    }
    if (clock_.time + delta < 0) {
        delta = -clock_.time;  // exactly 0, without float rounding
    }
    timerAdjustTime(delta);
    hookMusicSeek(clock_.time);
}

void timerSetTime(float seconds)
{
    if (!std::isfinite(seconds)) {
        debugLog(LOG_ERROR, "Seek to %f seconds refused: not a finite time", seconds);
        return;
    }
    float target = seconds < 0 ? 0 : seconds;
    timerAdjustTime(target - clock_.time);
    // NOTE: time + (target - time) can miss target by a rounding step; a stopped clock lands on it
    // exactly, so that a frame reached by a seek is the frame reached by playing or capturing.
    if (clock_.paused || clock_.fixed) {
        clock_.time = clock_.pausedAt = target;
    }
    hookMusicSeek(clock_.time);
}

float timerGetTime()
{
    return clock_.time;
}

float timerEnterStepTime(float seconds)
{
    float previous = clock_.time;
    clock_.time = seconds;
    return previous;
}

void timerLeaveStepTime(float previous)
{
    clock_.time = previous;
}

float timerGetEndTime()
{
    return clock_.endTime;
}

void timerFrameDelay()
{
    if (clock_.fixed) {
        return;
    }
    float start = clock_.time;
    timerRefreshTime();
    int ms = (int)((clock_.time - start) * 1000.0f);
    if (ms <= 1) {
        sleepMilliseconds((unsigned)(MIN_FRAME_MS - ms));
    }
}

void timerSetFixedTime(float seconds)
{
    clock_.fixed = 1;
    clock_.time = seconds < 0 ? 0 : seconds;
}

void timerSleep(unsigned ms)
{
    sleepMilliseconds(ms);
}

double timerGetBeatsPerMinute()
{
    return clock_.beatsPerMinute;
}

void timerSetBeatsPerMinute(double beatsPerMinute)
{
    clock_.beatsPerMinute = beatsPerMinute;
}

double timerGetCurrentBeat()
{
    return (double)clock_.time / 60.0 * clock_.beatsPerMinute;
}

TimerCounter *timerCounterStart(const char *name)
{
    TimerCounter *counter = (TimerCounter *)malloc(sizeof(TimerCounter));
    engineAssert(counter);
    counter->name = strdup(name ? name : "");
    engineAssert(counter->name);
    counter->startSeconds = tickTime();
    return counter;
}

double timerCounterEnd(TimerCounter *counter)
{
    engineAssert(counter);
    double duration = tickTime() - counter->startSeconds;
    debugLog(LOG_PLAIN, "'%s' duration: %.3f seconds", counter->name, duration);
    free(counter->name);
    free(counter);
    return duration;
}

void timerSetTimeString(char *timeString)
{
    engineAssert(timeString);
    float time = clock_.time;
    int whole = wholeSeconds(time);
    int milliseconds = (int)((time - truncf(time)) * 1000.0f);
    char fraction[8];
    snprintf(fraction, sizeof(fraction), "%03d", milliseconds);
    snprintf(timeString, TIME_STRING_SIZE, "%d:%02d.%s", whole / 60, whole % 60, fraction);
}

// Whether a fraction text is a dot and digits, with anything after them but an exponent.
static int isPlainFraction(const char *fraction)
{
    if (fraction[0] == '\0') {
        return 1;
    }
    if (fraction[0] != '.') {
        return 0;
    }
    const char *at = fraction + 1;
    while (*at >= '0' && *at <= '9') {
        at++;
    }
    return *at != 'e' && *at != 'E';
}

float convertTimeToSecondsStrict(const char *text)
{
    int minutes = 0, seconds = 0;
    if (!text || sscanf(text[0] == '#' ? text + 1 : text, "%d:%d", &minutes, &seconds) != 2) {
        return TIME_MALFORMED;
    }
    return convertTimeToSeconds(text);
}

float convertTimeToSeconds(const char *text)
{
    if (!text || strcmp(text, "N/A") == 0) {
        return TIME_NONE;
    }
    const char *scan = text[0] == '#' ? text + 1 : text;
    int minutes = 0, seconds = 0;
    char fraction[8] = "";
    sscanf(scan, "%9d:%2d%7s", &minutes, &seconds, fraction);
    if (!isPlainFraction(fraction)) {
        debugLog(LOG_PLAIN, "Function convertTimeToSeconds(%%s) failed: time \"%s\" is not in format %%d:%%d.%%d",
                 text);
        return TIME_MALFORMED;
    }
    double fractionSeconds = fraction[0] ? strtod(fraction, nullptr) : 0.0;
    // NOTE: computed in double; nine digits of minutes overflow an int once multiplied.
    double whole = (double)minutes * 60.0;
    // NOTE: a minus sign before the minutes makes the whole time negative, zero minutes included.
    scan += strspn(scan, " \t\n\v\f\r");
    if (scan[0] == '-') {
        return (float)(whole - seconds) - (float)fractionSeconds;
    }
    return (float)(whole + seconds) + (float)fractionSeconds;
}

void convertSecondsToTime(char *time, float seconds)
{
    engineAssert(time);
    int minutes = wholeSeconds(seconds / 60);
    int remainder = wholeSeconds(seconds - (float)minutes * 60.0f);
    int milliseconds = (int)((seconds - truncf(seconds)) * 1000.0f);
    snprintf(time, TIME_STRING_SIZE, "%d:%02d.%03d", minutes, remainder, milliseconds);
}

void convertSecondsToAbsoluteTime(char *time, float seconds)
{
    engineAssert(time);
    char relative[TIME_STRING_SIZE];
    convertSecondsToTime(relative, seconds);
    snprintf(time, TIME_STRING_SIZE, "#%s", relative);
}
