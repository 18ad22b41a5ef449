#include "system/javascript/bindings/miscellaneous.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "scene_globals.h"
#include "system/debug/debug.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/player/player.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"

constexpr int RANDOM_STEPS = 10000;  // random() returns multiples of 1/RANDOM_STEPS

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
        srand(jsGetUint(ctx, 0));
    }
    duk_push_number(ctx, (rand() % RANDOM_STEPS) / (double)RANDOM_STEPS);
    return 1;
}

static duk_ret_t duk_threadWaitAsyncCalls(duk_context *)
{
    threadWaitAsyncCalls();
    return 0;
}

const JsFunction UTILITY_FUNCTIONS[] = {
    {"screenPrint", duk_screenPrint, DUK_VARARGS},
    {"debugPrint", duk_debugPrint, DUK_VARARGS},
    {"readFile", duk_readFile, 1},
    {"evalFile", duk_evalFile, 1},
    {"interpolateLinear", duk_interpolateLinear, 3},
    {"interpolateSmoothStep", duk_interpolateSmoothStep, 3},
    {"interpolateSmootherStep", duk_interpolateSmootherStep, 3},
    {"interpolate", duk_interpolate, DUK_VARARGS},
    {"random", duk_random, DUK_VARARGS},
    {"threadWaitAsyncCalls", duk_threadWaitAsyncCalls, 0},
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
    {"getSceneName", duk_getSceneName, 1},
    {"getSceneStartTime", duk_getSceneStartTime, 1},
    {"getSceneEndTime", duk_getSceneEndTime, 1},
    {"getSceneTimeFromStart", duk_getSceneTimeFromStart, 0},
    {"getSceneProgressPercent", duk_getSceneProgressPercent, 0},
    {"addPlayerEffect", duk_addPlayerEffect, 2},
    {"addPlayerScene", duk_addPlayerScene, 5},
    {"setResourceCount", duk_setResourceCount, 1},
    {"notifyResourceLoaded", duk_notifyResourceLoaded, 0},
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
    {"convertTimeToSeconds", duk_convertTimeToSeconds, 1},
    {"timerGetBeatsPerMinute", duk_timerGetBeatsPerMinute, 0},
    {"timerSetBeatsPerMinute", duk_timerSetBeatsPerMinute, 1},
    {"timerGetCurrentBeat", duk_timerGetCurrentBeat, 0},
};

void bindingsTimerRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, TIMER_FUNCTIONS);
}
