#include "system/javascript/bindings/miscellaneous.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "scene_globals.h"
#include "system/debug/debug.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/math/general/random.h"
#include "system/player/player.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"


// Logs every argument at one level.
static duk_ret_t printEach(duk_context *ctx, int level)
{
    duk_idx_t count = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < count; i++) {
        debugLog(level, "%s", duk_safe_to_string(ctx, i));
    }
    return 0;
}

static duk_ret_t duk_screenPrint(duk_context *ctx)
{
    return printEach(ctx, LOG_SCREEN);
}

static duk_ret_t duk_debugPrint(duk_context *ctx)
{
    return printEach(ctx, LOG_PLAIN);
}

// Logs every argument joined by spaces in one line at one level, as the interpreter's 1.x print did.
static duk_ret_t printJoined(duk_context *ctx, int level)
{
    duk_idx_t count = duk_get_top(ctx);
    for (duk_idx_t i = 0; i < count; i++) {
        duk_safe_to_string(ctx, i);
    }
    duk_push_string(ctx, " ");
    duk_insert(ctx, 0);
    duk_join(ctx, count);
    debugLog(level, "%s", duk_get_string(ctx, -1));
    return 0;
}

static duk_ret_t duk_print(duk_context *ctx)
{
    return printJoined(ctx, LOG_PLAIN);
}

static duk_ret_t duk_alert(duk_context *ctx)
{
    return printJoined(ctx, LOG_WARNING);
}

static duk_ret_t duk_readFile(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    unsigned length = 0;
    char *text = readFile(name, &length);
    if (!text) {
        return 0;
    }
    duk_push_string(ctx, text);
    free(text);
    return 1;
}

static duk_ret_t duk_evalFile(duk_context *ctx)
{
    jsEvalFile(jsRequireString(ctx, 0, __func__));
    return 0;
}

double interpolateEased(double t, double start, double end, int order)
{
    double x = ((t * (end - start) + start) - start) / (end - start);
    if (x > 1) {
        return 1;
    }
    if (!(x > 0)) {
        return 0;
    }
    return order == 1 ? x * x * (3 - 2 * x) : x * x * x * ((6 * x - 15) * x + 10);
}

static duk_ret_t duk_interpolateLinear(duk_context *ctx)
{
    double t = jsGetNumber(ctx, 0), start = jsGetNumber(ctx, 1), end = jsGetNumber(ctx, 2);
    duk_push_number(ctx, start + (end - start) * t);
    return 1;
}

static duk_ret_t duk_interpolateSmoothStep(duk_context *ctx)
{
    duk_push_number(ctx, interpolateEased(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1), jsGetNumber(ctx, 2), 1));
    return 1;
}

static duk_ret_t duk_interpolateSmootherStep(duk_context *ctx)
{
    duk_push_number(ctx, interpolateEased(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1), jsGetNumber(ctx, 2), 2));
    return 1;
}

static duk_ret_t duk_interpolate(duk_context *ctx)
{
    double t = jsGetNumber(ctx, 0), start = jsGetNumber(ctx, 1), end = jsGetNumber(ctx, 2);
    int type = duk_get_top(ctx) > 3 ? jsGetInt(ctx, 3) : 0;
    t = t > 1 ? 1 : (t > 0 ? t : 0);
    if (type == 1 || type == 2) {
        duk_push_number(ctx, interpolateEased(t, start, end, type));
    } else {
        duk_push_number(ctx, start + (end - start) * t);
    }
    return 1;
}

// NOTE: the interpreter's own API has a duk_random; this namespace keeps the binding's name apart.
namespace script {

static duk_ret_t duk_random(duk_context *ctx)
{
    if (duk_get_top(ctx) > 0) {
        randomSeed(jsGetUint(ctx, 0));
    }
    duk_push_number(ctx, randomNextFraction());
    return 1;
}

static duk_ret_t duk_timeRandom(duk_context *ctx)
{
    uint32_t stream = duk_get_top(ctx) > 0 ? jsGetUint(ctx, 0) : 0;
    duk_push_number(ctx, randomTimeFraction(timerGetTime(), stream));
    return 1;
}

static duk_ret_t duk_threadWaitAsyncCalls(duk_context *)
{
    threadWaitAsyncCalls();
    return 0;
}

const JsFunction UTILITY_FUNCTIONS[] = {
    {"screenPrint", duk_screenPrint, DUK_VARARGS, 0,
     "values...: any",
     "nothing",
     "Shows each value as the on-screen text (replacing the previous one); not printed on the console.",
     "Any value is printed as its string form; never refuses."},
    {"debugPrint", duk_debugPrint, DUK_VARARGS, 0,
     "values...: any",
     "nothing",
     "Prints each value as a plain log line (shown in verbose mode only).",
     "Any value is printed as its string form; never refuses."},
    {"print", duk_print, DUK_VARARGS, 0,
     "values...: any",
     "nothing",
     "Prints the values joined by spaces as one plain log line (verbose mode only), as scripts written for the interpreter's 1.x interface expect.",
     "Any value is printed as its string form; never refuses."},
    {"alert", duk_alert, DUK_VARARGS, 0,
     "values...: any",
     "nothing",
     "Prints the values joined by spaces as one WARNING log line (verbose mode only), as scripts written for the interpreter's 1.x interface expect.",
     "Any value is printed as its string form; never refuses."},
    {"readFile", duk_readFile, 1, 0,
     "path: string",
     "string, or undefined when the file cannot be read",
     "Reads a text file resolved under the demo's data folder.",
     "A non-string path raises a script error (the caption shows JS ERROR). A missing, unreadable or empty file returns undefined."},
    {"evalFile", duk_evalFile, 1, 0,
     "path: string",
     "nothing",
     "Runs a script file (resolved under data/) as global code.",
     "A non-string path raises a script error (the caption shows JS ERROR). Errors inside the file are reported as script errors."},
    {"interpolateLinear", duk_interpolateLinear, 3, 0,
     "t: number, start: number, end: number",
     "number: start + (end - start) * t",
     "Linear interpolation, not clamped.",
     "Missing or non-number values read as NaN and are passed on. The result is then NaN."},
    {"interpolateSmoothStep", duk_interpolateSmoothStep, 3, 0,
     "t: number, start: number, end: number",
     "number from 0 to 1",
     "The smoothstep easing factor of t, clamped to 0 … 1 (start and end only scale t).",
     "Missing or non-number values read as NaN; the result is then 0."},
    {"interpolateSmootherStep", duk_interpolateSmootherStep, 3, 0,
     "t: number, start: number, end: number",
     "number from 0 to 1",
     "The smootherstep easing factor of t, clamped to 0 … 1.",
     "Missing or non-number values read as NaN; the result is then 0."},
    {"interpolate", duk_interpolate, DUK_VARARGS, 0,
     "t: number, start: number, end: number, type?: integer (0 linear, 1 smoothstep, 2 smootherstep)",
     "number",
     "Interpolates with t clamped to 0 … 1: type 0 gives the value between start and end, types 1 and 2 the eased factor.",
     "t reads NaN as 0; a missing or unknown type is linear; non-number start or end give NaN."},
    {"random", duk_random, DUK_VARARGS, 0,
     "seed?: integer",
     "number from 0 to 0.9999 in steps of 1/10000",
     "Returns a pseudo-random number; a seed first reseeds the generator.",
     "A non-number seed reads as 0 and reseeds with 0."},
    {"timeRandom", duk_timeRandom, DUK_VARARGS, 1,
     "stream?: integer",
     "number from 0 to 0.9999 in steps of 1/10000",
     "A random number that depends only on the demo time, the scene, the stream and how many timeRandom calls the "
     "scene's effect made before in this frame: the same numbers at the same time however playback got there.",
     "A non-number stream reads as 0."},
    {"threadWaitAsyncCalls", duk_threadWaitAsyncCalls, 0, 0,
     "none",
     "nothing",
     "Waits until every queued background load (imageLoadImageAsync) has finished and been registered.",
     "Takes no arguments; extra arguments are ignored."},
};

}  // namespace script

void bindingsUtilitiesRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, script::UTILITY_FUNCTIONS);
}

static duk_ret_t duk_getSceneName(duk_context *ctx)
{
    duk_push_string(ctx, getSceneName());
    return 1;
}

static duk_ret_t duk_getSceneStartTime(duk_context *ctx)
{
    duk_push_number(ctx, getSceneStartTime());
    return 1;
}

static duk_ret_t duk_getSceneEndTime(duk_context *ctx)
{
    duk_push_number(ctx, getSceneEndTime());
    return 1;
}

static duk_ret_t duk_getSceneTimeFromStart(duk_context *ctx)
{
    duk_push_number(ctx, getSceneTimeFromStart());
    return 1;
}

static duk_ret_t duk_getSceneProgressPercent(duk_context *ctx)
{
    duk_push_number(ctx, getSceneProgressPercent());
    return 1;
}

static duk_ret_t duk_addPlayerEffect(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    const char *reference = jsRequireString(ctx, 1, __func__);
    addPlayerEffect(name, reference, nullptr, nullptr, nullptr);
    return 0;
}

static duk_ret_t duk_addPlayerScene(duk_context *ctx)
{
    // NOTE: a missing parent (null or undefined) declares a top-level scene.
    const char *parentName = duk_is_null_or_undefined(ctx, 0) ? nullptr : jsRequireString(ctx, 0, __func__);
    const char *name = jsRequireString(ctx, 1, __func__);
    const char *effectName = duk_is_string(ctx, 2) ? jsGetString(ctx, 2) : "undefined";
    const char *start = jsRequireString(ctx, 3, __func__);
    const char *end = jsRequireString(ctx, 4, __func__);
    // The engine's own scene builds the shader programs; a script's declaration would drop its effect.
    if (strcmp(name, GLOBALS_SCENE_NAME) == 0) {
        debugLog(LOG_ERROR, "addPlayerScene: scene name '%s' is the engine's own, call ignored!", name);
        return 0;
    }
    addPlayerScene(parentName ? getPlayerScene(parentName) : nullptr, name, effectName, start, end);
    return 0;
}

static duk_ret_t duk_setResourceCount(duk_context *ctx)
{
    setResourceCount(jsGetInt(ctx, 0));
    return 0;
}

static duk_ret_t duk_notifyResourceLoaded(duk_context *)
{
    notifyResourceLoaded();
    return 0;
}

static const JsFunction PLAYER_FUNCTIONS[] = {
    {"getSceneName", duk_getSceneName, 1, 0,
     "none",
     "string, or null outside a scene",
     "The name of the scene being initialised or run.",
     "Arguments are ignored."},
    {"getSceneStartTime", duk_getSceneStartTime, 1, 0,
     "none",
     "number (seconds)",
     "The current scene's start time.",
     "Arguments are ignored."},
    {"getSceneEndTime", duk_getSceneEndTime, 1, 0,
     "none",
     "number (seconds)",
     "The current scene's end time.",
     "Arguments are ignored."},
    {"getSceneTimeFromStart", duk_getSceneTimeFromStart, 0, 0,
     "none",
     "number (seconds)",
     "Seconds since the current scene started.",
     "Takes no arguments; extra arguments are ignored."},
    {"getSceneProgressPercent", duk_getSceneProgressPercent, 0, 0,
     "none",
     "number from 0 to 1",
     "The current scene's progress, 0 at its start towards 1 at its end.",
     "Takes no arguments; extra arguments are ignored."},
    {"addPlayerEffect", duk_addPlayerEffect, 2, 0,
     "name: string, reference: string",
     "nothing",
     "Declares an effect (the name of a script class); declaring a name again keeps the first.",
     "A non-string name or reference raises a script error (the caption shows JS ERROR)."},
    {"addPlayerScene", duk_addPlayerScene, 5, 0,
     "parent: string or null, name: string, effect: string, start: time string, end: time string",
     "nothing",
     "Declares a scene at top level (parent null) or as a child of a top-level scene.",
     "A non-string name, start, end or non-null parent raises a script error (the caption shows JS ERROR). A non-string effect reads as \"undefined\"; the name GLOBALS is refused with one line. A malformed time reads as -2 seconds (logged in verbose mode only)."},
    {"setResourceCount", duk_setResourceCount, 1, 0,
     "count: integer",
     "nothing",
     "Adds count resources to those the loading bar waits for.",
     "A non-number count reads as 0."},
    {"notifyResourceLoaded", duk_notifyResourceLoaded, 0, 0,
     "none",
     "nothing",
     "Reports one announced resource as loaded (moves the loading bar).",
     "Takes no arguments; extra arguments are ignored."},
};

void bindingsPlayerRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, PLAYER_FUNCTIONS);
}

static duk_ret_t duk_convertTimeToSeconds(duk_context *ctx)
{
    duk_push_number(ctx, convertTimeToSeconds(jsGetString(ctx, 0)));
    return 1;
}

static duk_ret_t duk_timerGetBeatsPerMinute(duk_context *ctx)
{
    duk_push_number(ctx, timerGetBeatsPerMinute());
    return 1;
}

static duk_ret_t duk_timerSetBeatsPerMinute(duk_context *ctx)
{
    timerSetBeatsPerMinute(jsGetNumber(ctx, 0));
    return 0;
}

static duk_ret_t duk_timerGetCurrentBeat(duk_context *ctx)
{
    duk_push_number(ctx, timerGetCurrentBeat());
    return 1;
}

static const JsFunction TIMER_FUNCTIONS[] = {
    {"convertTimeToSeconds", duk_convertTimeToSeconds, 1, 0,
     "time: string (\"m:ss\", \"m:ss.fff\", optional leading #)",
     "number: seconds, -1 for \"N/A\" or a non-string, -2 when malformed",
     "Converts a time string to seconds.",
     "A non-string reads as null and returns -1."},
    {"timerGetBeatsPerMinute", duk_timerGetBeatsPerMinute, 0, 0,
     "none",
     "number",
     "The tempo in beats per minute.",
     "Takes no arguments; extra arguments are ignored."},
    {"timerSetBeatsPerMinute", duk_timerSetBeatsPerMinute, 1, 0,
     "beatsPerMinute: number",
     "nothing",
     "Sets the tempo that timerGetCurrentBeat counts with.",
     "A missing or non-number tempo reads as NaN and is passed on."},
    {"timerGetCurrentBeat", duk_timerGetCurrentBeat, 0, 0,
     "none",
     "number",
     "The current beat: demo time in minutes times the tempo.",
     "Takes no arguments; extra arguments are ignored."},
};

void bindingsTimerRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, TIMER_FUNCTIONS);
}
