// The cost of reading one engine object argument with its handle checked, against the plain
// pointer read that an unchecked binding would make, side by side in one run.
#include <benchmark/benchmark.h>

#include <duktape.h>

#include "system/datatypes/handle.h"
#include "system/javascript/jsArguments.h"

namespace {

// An interpreter with one texture handle on its value stack.
struct ArgumentStack {
    duk_context *ctx = duk_create_heap_default();
    int texture = 0;
    Handle handle = handleCreate(KIND_TEXTURE, &texture);
    ArgumentStack() { jsPushHandle(ctx, handle); }
    ~ArgumentStack()
    {
        handleRelease(handle);
        duk_destroy_heap(ctx);
    }
};

// The unchecked read: the pointer value as it stands.
void BM_UncheckedPointerArgument(benchmark::State &state)
{
    ArgumentStack stack;
    for (auto _ : state) {
        benchmark::DoNotOptimize(duk_get_pointer(stack.ctx, -1));
    }
}

// The checked read: type tag, slot, generation and kind.
void BM_CheckedObjectArgument(benchmark::State &state)
{
    ArgumentStack stack;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jsCheckObject(stack.ctx, -1, KIND_TEXTURE, "bench"));
    }
}

BENCHMARK(BM_UncheckedPointerArgument);
BENCHMARK(BM_CheckedObjectArgument);

}  // namespace

BENCHMARK_MAIN();
