/*
 * Gives scripts their logging, file, interpolation, random number, scene and tempo functions.
 * Three tables pair each script name with a C++ function and the kinds of its arguments, and three
 * register functions hand one table each to the interpreter. Where an engine function does not fit
 * a script call directly, a small static wrapper adapts it: it fills in arguments, checks names or
 * takes over memory. Results go back through jsPushResult, which has an overload here for text the
 * engine allocated. The print functions work directly on the interpreter's value stack and change
 * the arguments there.
 */
#include "system/javascript/bindings/miscellaneous.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "scene_globals.h"
#include "system/debug/debug.h"
#include "system/io/io.h"
#include "system/javascript/bindings/scriptBinding.h"
#include "system/math/general/random.h"
#include "system/player/player.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"

// Logs every argument at one level.
static void printEach(JsValues values, int level)
{
    // Logs one line per value, so a call without arguments logs nothing. The conversion replaces
    // the argument on the stack by its string and does not throw, even when the value's own
    // toString does.
    for (duk_idx_t i = values.first; i < values.first + values.count; i++) {
        debugLog(level, "%s", duk_safe_to_string(values.ctx, i));
    }
}

// Each value replaces the text shown before it, so screenPrint("a", "b") ends up showing b.
static void screenPrint(JsValues values)
{
    printEach(values, LOG_SCREEN);
}

static void debugPrint(JsValues values)
{
    printEach(values, LOG_PLAIN);
}

// Logs every argument joined by spaces in one line at one level, as the interpreter's 1.x print did.
static void printJoined(JsValues values, int level)
{
    duk_context *ctx = values.ctx;
    for (duk_idx_t i = values.first; i < values.first + values.count; i++) {
        // Converted up front because duk_join would otherwise call toString itself, and an error
        // thrown there would end the script's call.
        duk_safe_to_string(ctx, i);
    }
    duk_push_string(ctx, " ");
    // duk_join wants the separator below the values. The insert moves each argument up by one, so
    // from here on values.first is the separator.
    duk_insert(ctx, values.first);
    // Replaces the separator and the values by one string: "x", 1 and true become "x 1 true". No
    // arguments give an empty line, unlike printEach.
    duk_join(ctx, values.count);
    debugLog(level, "%s", duk_get_string(ctx, -1));
}

static void print(JsValues values)
{
    printJoined(values, LOG_PLAIN);
}

static void alert(JsValues values)
{
    printJoined(values, LOG_WARNING);
}

// A text the engine allocated, handed to the script and freed.
struct OwnedText {
    // Null when nothing was read. It must come from malloc or its relatives, since it is released
    // with free.
    char *text;
};

// Pushes an owned text (undefined for none) and frees it.
static void jsPushResult(duk_context *ctx, OwnedText owned)
{
    // The script gets its own copy, so the text can be freed below. As the push also frees, an
    // OwnedText must be pushed only once.
    if (owned.text) {
        duk_push_string(ctx, owned.text);
    } else {
        duk_push_undefined(ctx);
    }
    // Also reached with null, where it does nothing.
    free(owned.text);
}

static OwnedText readTextFile(const char *name)
{
    // readFile asks for a place to put the length, but the text is pushed by its terminating zero,
    // so the length is not used.
    unsigned length = 0;
    return {readFile(name, &length)};
}

// Returns nothing, so a script learns of a failing file from the reported error and not from a
// result.
static void evalFile(const char *name)
{
    jsEvalFile(name);
}

// Serves both easing functions: order 1 is the cubic curve, any other order the fifth-degree one.
// For t = 0.25 the first gives 0.15625 and the second about 0.1035.
double interpolateEased(double t, double start, double end, int order)
{
    // Scales t into the range and back, which gives t again apart from rounding: with 0.5, 10 and
    // 20 it is (15 - 10) / 10 = 0.5. When start equals end this is 0 / 0, which is NaN.
    double x = ((t * (end - start) + start) - start) / (end - start);
    if (x > 1) {
        return 1;
    }
    // Written as a negated test so that NaN is caught as well; x <= 0 would be false for it and
    // let it into the polynomial.
    if (!(x > 0)) {
        return 0;
    }
    // Both polynomials are 0 at 0 and 1 at 1, so they meet the clamped ends without a jump.
    return order == 1 ? x * x * (3 - 2 * x) : x * x * x * ((6 * x - 15) * x + 10);
}

static double interpolateLinear(double t, double start, double end)
{
    // t is free to leave 0 to 1: with t = 1.5, 10 and 20 give 25.
    return start + (end - start) * t;
}

static double interpolateSmoothStep(double t, double start, double end)
{
    return interpolateEased(t, start, end, 1);
}

static double interpolateSmootherStep(double t, double start, double end)
{
    return interpolateEased(t, start, end, 2);
}

// The result's meaning depends on type. For t = 0.25 between 10 and 20, type 0 gives the value
// 12.5, but type 1 gives the factor 0.15625, which the script has to scale itself.
static double interpolate(double t, double start, double end, int type)
{
    // Both comparisons are false for NaN, so it becomes 0 like a negative t.
    t = t > 1 ? 1 : (t > 0 ? t : 0);
    if (type == 1 || type == 2) {
        return interpolateEased(t, start, end, type);
    }
    return start + (end - start) * t;
}

// A pseudo-random fraction; a seed first reseeds the generator.
static double scriptRandom(std::optional<uint32_t> seed)
{
    // The optional keeps a missing seed apart from seed 0: random(0) reseeds, random() carries on
    // with the sequence.
    if (seed) {
        randomSeed(*seed);
    }
    return randomNextFraction();
}

static double timeRandom(uint32_t stream)
{
    // Seeding through random() has no influence here; the time is read anew at each call.
    return randomTimeFraction(timerGetTime(), stream);
}

// The C++ parameter decides whether a missing argument can be noticed: scriptRandom takes a
// std::optional and can tell, while timeRandom takes a plain number and gets 0.
static const JsFunction UTILITY_FUNCTIONS[] = {
    jsFunction<screenPrint, AnyValues>("screenPrint", "values...", nullptr,
        "Shows each value as the on-screen text (replacing the previous one); not printed on the console.",
        "Any value is printed as its string form."),
    jsFunction<debugPrint, AnyValues>("debugPrint", "values...", nullptr,
        "Prints each value as a plain log line (shown in verbose mode only).",
        "Any value is printed as its string form."),
    jsFunction<print, AnyValues>("print", "values...", nullptr,
        "Prints the values joined by spaces as one plain log line (verbose mode only), as scripts written for the "
        "interpreter's 1.x interface expect.",
        "Any value is printed as its string form."),
    jsFunction<alert, AnyValues>("alert", "values...", nullptr,
        "Prints the values joined by spaces as one WARNING log line (verbose mode only), as scripts written for the "
        "interpreter's 1.x interface expect.",
        "Any value is printed as its string form."),
    jsFunction<readTextFile, String>("readFile", "path", "string, or undefined when the file cannot be read",
        "Reads a text file resolved under the demo's data folder.",
        "A missing, unreadable or empty file returns undefined."),
    jsFunction<evalFile, String>("evalFile", "path", nullptr, "Runs a script file (resolved under data/) as global code.",
        "Errors inside the file are reported as script errors."),
    jsFunction<interpolateLinear, Number, Number, Number>("interpolateLinear", "t, start, end",
        "number: start + (end - start) * t", "Linear interpolation, not clamped."),
    jsFunction<interpolateSmoothStep, Number, Number, Number>("interpolateSmoothStep", "t, start, end",
        "number from 0 to 1", "The smoothstep easing factor of t, clamped to 0 … 1 (start and end only scale t)."),
    jsFunction<interpolateSmootherStep, Number, Number, Number>("interpolateSmootherStep", "t, start, end",
        "number from 0 to 1", "The smootherstep easing factor of t, clamped to 0 … 1."),
    jsFunction<interpolate, Number, Number, Number, Optional<Integer>>("interpolate",
        "t, start, end, type (0 linear, 1 smoothstep, 2 smootherstep)", "number",
        "Interpolates with t clamped to 0 … 1: type 0 gives the value between start and end, types 1 and 2 the eased "
        "factor.",
        "A missing or unknown type is linear."),
    jsFunction<scriptRandom, Optional<Uint32>>("random", "seed", "number from 0 to 0.9999 in steps of 1/10000",
        "Returns a pseudo-random number; a seed first reseeds the generator."),
    jsFunction<timeRandom, Optional<Uint32>>("timeRandom", "stream (missing: 0)",
        "number from 0 to 0.9999 in steps of 1/10000",
        "A random number that depends only on the demo time, the scene, the stream and how many timeRandom calls the "
        "scene's effect made before in this frame: the same numbers at the same time however playback got there."),
    jsFunction<threadWaitAsyncCalls>("threadWaitAsyncCalls", "", nullptr,
        "Waits until every queued background load (imageLoadImageAsync) has finished and been registered."),
};

void bindingsUtilitiesRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, UTILITY_FUNCTIONS);
}

// Declares an effect, whose script class is reference.
static void addScriptEffect(const char *name, const char *reference)
{
    addPlayerEffect(name, reference, nullptr, nullptr, nullptr);
}

// Declares a scene; no parent declares a top-level one and no effect names "undefined".
static void addScriptScene(const char *parentName, const char *name, const char *effectName, const char *start,
                           const char *end)
{
    // The engine's own scene builds the shader programs; a script's declaration would drop its effect.
    if (strcmp(name, GLOBALS_SCENE_NAME) == 0) {
        // Logs and returns without throwing, so the rest of the script still runs. The comparison
        // is exact, including upper and lower case.
        debugLog(LOG_ERROR, "addPlayerScene: scene name '%s' is the engine's own, call ignored!", name);
        return;
    }
    // The parent is looked up by name right now, so a script has to declare it before its
    // children.
    addPlayerScene(parentName ? getPlayerScene(parentName) : nullptr, name, effectName ? effectName : "undefined",
                   start, end);
}

// Script names need not match the C++ ones: addPlayerEffect and addPlayerScene lead to the
// wrappers above, the other entries straight to the engine.
static const JsFunction PLAYER_FUNCTIONS[] = {
    jsFunction<getSceneName>("getSceneName", "", "string, or null outside a scene",
        "The name of the scene being initialised or run."),
    jsFunction<getSceneStartTime>("getSceneStartTime", "", "number (seconds)", "The current scene's start time."),
    jsFunction<getSceneEndTime>("getSceneEndTime", "", "number (seconds)", "The current scene's end time."),
    jsFunction<getSceneTimeFromStart>("getSceneTimeFromStart", "", "number (seconds)",
        "Seconds since the current scene started."),
    jsFunction<getSceneProgressPercent>("getSceneProgressPercent", "", "number from 0 to 1",
        "The current scene's progress, 0 at its start towards 1 at its end."),
    jsFunction<addScriptEffect, String, String>("addPlayerEffect", "name, reference", nullptr,
        "Declares an effect (the name of a script class); declaring a name again keeps the first."),
    jsFunction<addScriptScene, Optional<String>, String, Optional<String>, String, String>("addPlayerScene",
        "parent (null: top level), name, effect, start (a time string), end (a time string)", nullptr,
        "Declares a scene at top level (parent null) or as a child of a top-level scene.",
        "A missing effect reads as \"undefined\"; the name GLOBALS is refused with one line. A malformed time reads "
        "as -2 seconds (logged in verbose mode only)."),
    jsFunction<setResourceCount, Integer>("setResourceCount", "count", nullptr,
        "Adds count resources to those the loading bar waits for."),
    jsFunction<notifyResourceLoaded>("notifyResourceLoaded", "", nullptr,
        "Reports one announced resource as loaded (moves the loading bar)."),
};

void bindingsPlayerRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, PLAYER_FUNCTIONS);
}

// These bind engine functions without wrappers. At 30 seconds and a tempo of 120 the current beat
// is 0.5 * 120 = 60, so a script sets the tempo before it counts beats.
static const JsFunction TIMER_FUNCTIONS[] = {
    jsFunction<convertTimeToSeconds, String>("convertTimeToSeconds",
        "time (\"m:ss\", \"m:ss.fff\", optional leading #)", "number: seconds, -1 for \"N/A\", -2 when malformed",
        "Converts a time string to seconds."),
    jsFunction<timerGetBeatsPerMinute>("timerGetBeatsPerMinute", "", nullptr, "The tempo in beats per minute."),
    jsFunction<timerSetBeatsPerMinute, Number>("timerSetBeatsPerMinute", "beatsPerMinute", nullptr,
        "Sets the tempo that timerGetCurrentBeat counts with."),
    jsFunction<timerGetCurrentBeat>("timerGetCurrentBeat", "", nullptr,
        "The current beat: demo time in minutes times the tempo."),
};

void bindingsTimerRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, TIMER_FUNCTIONS);
}
