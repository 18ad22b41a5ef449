// The cost of one OpenGL call made from a script, against the same call made natively, measured
// side by side in one run. Needs a display (tools/with-display.sh starts Xvfb when there is none).
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "system/javascript/bindings/opengl.h"
#include "system/ui/window/window.h"

constexpr int CALLS_PER_RUN = 10000;  // calls made by one benchmark iteration
constexpr int WINDOW_SIZE = 64;       // pixels of a side of the benchmark's window

static struct {
    duk_context *ctx;
    std::map<std::string, double> nanosecondsPerCall;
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

// Console output plus the processor time per call of every benchmark, for the ratio printed at the end.
class CallTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            bench.nanosecondsPerCall[run.benchmark_name()] = seconds * 1e9 / CALLS_PER_RUN;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Opens a GL window, creates a heap with the OpenGL functions, runs the benchmarks, prints the ratio.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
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
    CallTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double script = bench.nanosecondsPerCall["scriptGlColor4f"];
    double empty = bench.nanosecondsPerCall["scriptEmptyLoop"];
    double nothingCall = bench.nanosecondsPerCall["scriptNothing"];
    double native = bench.nanosecondsPerCall["nativeGlColor4f"];
    if (native > 0) {
        printf("glColor4f per call: script %.1f ns (of which loop %.1f ns, call of an empty C function %.1f ns),"
               " native %.1f ns; script / native %.1f\n",
               script, empty, nothingCall - empty, native, script / native);
    }
    duk_destroy_heap(bench.ctx);
    windowDeinit();
    return 0;
}
