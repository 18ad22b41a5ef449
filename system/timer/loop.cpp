#include "system/timer/loop.h"

#include <cstdio>
#include <cstring>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/timer/timer.h"

constexpr int LOOP_TEXT_SIZE = 64;            // bytes of a --loop value that is read
constexpr float LOOP_LANDING_SECONDS = 0.001f;  // how far past the start a jump that fell short lands

static struct {
    float start = -1, end = -1;  // demo seconds; -1 unset
    int requested = 0;           // --loop was given
    char text[LOOP_TEXT_SIZE] = "";  // the --loop value, for messages
    char caption[LOOP_CAPTION_SIZE] = "";
} loop;

// Writes the caption text and shows it at once, without waiting for the clock's next sample.
static void loopShowCaption()
{
    float start = 0, end = 0;
    if (loopGetRange(&start, &end)) {
        char from[TIME_STRING_SIZE], to[TIME_STRING_SIZE];
        convertSecondsToTime(from, start);
        convertSecondsToTime(to, end);
        snprintf(loop.caption, sizeof(loop.caption), " Loop: %s-%s", from, to);
    } else if (loop.start >= 0) {
        char from[TIME_STRING_SIZE];
        convertSecondsToTime(from, loop.start);
        snprintf(loop.caption, sizeof(loop.caption), " Loop: %s-?", from);
    } else if (loop.end >= 0) {
        char to[TIME_STRING_SIZE];
        convertSecondsToTime(to, loop.end);
        snprintf(loop.caption, sizeof(loop.caption), " Loop: ?-%s", to);
    } else {
        loop.caption[0] = '\0';
    }
    engineSetCaptionSuffix(loop.caption[0] ? loop.caption + 1 : "");
}

// Jumps to the loop start.
// NOTE: a seek of the running clock may land a float's rounding short of its target, which the sync
// editor would show as the row before the start; such a jump moves on to just past the start.
static void jumpToStart(float start)
{
    timerSetTime(start);
    if (timerGetTime() < start) {
        timerMoveTime(start - timerGetTime() + LOOP_LANDING_SECONDS);
    }
}

void loopReset()
{
    loop = {};
}

int loopSetRange(const char *text)
{
    // NOTE: each time string has one colon, so the range splits at the second one.
    const char *first = strchr(text, ':');
    const char *second = first ? strchr(first + 1, ':') : nullptr;
    char start[LOOP_TEXT_SIZE] = "";
    if (second && (size_t)(second - text) < sizeof(start)) {
        memcpy(start, text, (size_t)(second - text));
        start[second - text] = '\0';
    }
    float from = second ? convertTimeToSecondsStrict(start) : TIME_MALFORMED;
    float to = second ? convertTimeToSecondsStrict(second + 1) : TIME_MALFORMED;
    if (from < 0 || to < 0 || to <= from) {
        debugLog(LOG_ERROR, "Invalid loop '%s': expected START:END as two times with the end after the start, "
                            "for example 0:10:0:20.5", text);
        return 0;
    }
    loop.start = from;
    loop.end = to;
    loop.requested = 1;
    snprintf(loop.text, sizeof(loop.text), "%s", text);
    return 1;
}

int loopIsRequested()
{
    return loop.requested;
}

int loopCheckArguments(int toolMode)
{
    if (loop.requested && !toolMode) {
        debugLog(LOG_ERROR, "--loop plays a passage over and over in tool mode only; add --tool");
        return 0;
    }
    return 1;
}

int loopCheckRange(float demoEnd)
{
    if (!loop.requested || demoEnd < 0 || (loop.start < demoEnd && loop.end <= demoEnd)) {
        return 1;
    }
    char end[TIME_STRING_SIZE];
    convertSecondsToTime(end, demoEnd);
    debugLog(LOG_ERROR, "Invalid loop '%s': the demo ends at %s; a loop starts before that and ends at it at the latest",
             loop.text, end);
    return 0;
}

int loopHoldsEnd(float demoEnd)
{
    float start = 0, end = 0;
    return demoEnd >= 0 && loopGetRange(&start, &end) && end <= demoEnd;
}

void loopSetStart(float seconds)
{
    if (loop.end >= 0 && seconds >= loop.end) {
        debugLog(LOG_ERROR, "Loop start %.3f refused: not before the loop end %.3f", seconds, loop.end);
        return;
    }
    loop.start = seconds;
    debugLog(LOG_PLAIN, "Loop start set at %.3f seconds.", seconds);
    loopShowCaption();
}

void loopSetEnd(float seconds)
{
    if (loop.start >= 0 && seconds <= loop.start) {
        debugLog(LOG_ERROR, "Loop end %.3f refused: not after the loop start %.3f", seconds, loop.start);
        return;
    }
    loop.end = seconds;
    debugLog(LOG_PLAIN, "Loop end set at %.3f seconds.", seconds);
    loopShowCaption();
}

void loopClear()
{
    loop.start = loop.end = -1;
    debugLog(LOG_PLAIN, "Loop cleared.");
    loopShowCaption();
}

int loopGetRange(float *start, float *end)
{
    *start = loop.start;
    *end = loop.end;
    return loop.start >= 0 && loop.end > loop.start;
}

void loopUpdate()
{
    float start = 0, end = 0;
    if (!loopGetRange(&start, &end) || timerIsPaused()) {
        return;
    }
    if (loop.requested) {
        // NOTE: the first frame of a --loop run starts inside the passage, wherever --changePosition put it.
        loop.requested = 0;
        loopShowCaption();
        if (timerGetTime() < start || timerGetTime() >= end) {
            jumpToStart(start);
            return;
        }
    }
    if (timerGetTime() >= end) {
        debugLog(LOG_PLAIN, "Loop end reached at %.3f seconds, back to %.3f.", timerGetTime(), start);
        jumpToStart(start);
    }
}

const char *loopCaption()
{
    return loop.caption;
}
