// The cost of one OpenGL call made from a script, against the same call made natively, measured
// side by side in one run. Needs a display (tools/dev/with-display.sh starts Xvfb when there is none).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "benchSupport.h"
#include "system/javascript/bindings/opengl.h"
#include "system/ui/window/window.h"

constexpr int CALLS_PER_RUN = 10000;  // calls made by one benchmark iteration
constexpr int WINDOW_SIZE = 64;       // pixels of a side of the benchmark's window

static struct {
    duk_context *ctx;
} bench;

// A script that calls glColor4f count times, and one that runs the same loop empty.
static const char *const SCRIPT =
    "function colorLoop(count) { for (var i = 0; i < count; i++) glColor4f(1, 0.5, 0.25, 1); }"
    "function emptyLoop(count) { for (var i = 0; i < count; i++) {} }"
    "function nothingLoop(count) { for (var i = 0; i < count; i++) nothing(1, 0.5, 0.25, 1); }";

// A C function of four arguments that does nothing: the interpreter's own cost of a call.
static duk_ret_t nothing(duk_context *)
{
    return 0;
}

// Runs the script function name with CALLS_PER_RUN as its argument, once per iteration.
static void runScriptLoop(benchmark::State &state, const char *name)
{
    for (auto _ : state) {
        duk_get_global_string(bench.ctx, name);
        duk_push_int(bench.ctx, CALLS_PER_RUN);
        if (duk_pcall(bench.ctx, 1) != 0) {
            state.SkipWithError(duk_safe_to_string(bench.ctx, -1));
        }
        duk_pop(bench.ctx);
    }
    state.SetItemsProcessed(state.iterations() * CALLS_PER_RUN);
}

// glColor4f(1, 0.5, 0.25, 1) from a script loop.
static void scriptGlColor4f(benchmark::State &state)
{
    runScriptLoop(state, "colorLoop");
}
BENCHMARK(scriptGlColor4f);

// The script loop alone, without the call: the part of the script figure that is not the binding.
static void scriptEmptyLoop(benchmark::State &state)
{
    runScriptLoop(state, "emptyLoop");
}
BENCHMARK(scriptEmptyLoop);

// The same script loop calling a C function that does nothing.
static void scriptNothing(benchmark::State &state)
{
    runScriptLoop(state, "nothingLoop");
}
BENCHMARK(scriptNothing);

// glColor4f(1, 0.5, 0.25, 1) from a C++ loop.
static void nativeGlColor4f(benchmark::State &state)
{
    for (auto _ : state) {
        for (int i = 0; i < CALLS_PER_RUN; i++) {
            glColor4f(1, 0.5f, 0.25f, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * CALLS_PER_RUN);
}
BENCHMARK(nativeGlColor4f);

// Opens a GL window, creates a heap with the OpenGL functions, runs the benchmarks, prints the ratio.
int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    windowSetDimensions(WINDOW_SIZE, WINDOW_SIZE);
    setScreenDimensions(WINDOW_SIZE, WINDOW_SIZE);
    setWindowScreenAreaAspectRatio(WINDOW_SIZE, WINDOW_SIZE);
    if (windowInit() != 0 || windowOpen() != 1) {
        fprintf(stderr, "No OpenGL window.\n");
        return 1;
    }
    bench.ctx = duk_create_heap_default();
    bindingsOpenGlRegister(bench.ctx);
    duk_push_c_function(bench.ctx, nothing, 4);
    duk_put_global_string(bench.ctx, "nothing");
    duk_eval_string_noresult(bench.ctx, SCRIPT);
    benchRun();
    const BenchRatio ratios[] = {
        {"script glColor4f against the interpreter's empty C call", "scriptGlColor4f", "scriptNothing"},
        {"script glColor4f against native glColor4f", "scriptGlColor4f", "nativeGlColor4f"},
        {"the interpreter's empty C call against native glColor4f", "scriptNothing", "nativeGlColor4f"},
    };
    benchPrintRatios(ratios, (int)(sizeof(ratios) / sizeof(ratios[0])));
    printf("processor time per call: script glColor4f %.1f ns, empty C call %.1f ns, empty loop %.1f ns,"
           " native %.1f ns\n",
           benchCost("scriptGlColor4f").cpuNs, benchCost("scriptNothing").cpuNs, benchCost("scriptEmptyLoop").cpuNs,
           benchCost("nativeGlColor4f").cpuNs);
    duk_destroy_heap(bench.ctx);
    windowDeinit();
    return 0;
}
