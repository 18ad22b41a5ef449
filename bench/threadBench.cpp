// Loading 32 PNGs of 1024 x 1024 the way an effect script does (imageLoadImageAsync for each,
// threadWaitAsyncCalls, then imageLoadImage to take each texture) with 0, 1 and 2 workers, side by
// side in one run. Needs a display (tools/dev/with-display.sh starts Xvfb when there is none).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/thread/thread.h"
#include "system/ui/window/window.h"

namespace fs = std::filesystem;

namespace {

constexpr int IMAGE_COUNT = 32;
constexpr int IMAGE_SIZE = 1024;  // pixels of a side

// Writes the images once (a pattern that compresses like a photograph would not, but decodes at
// the same cost per pixel) and opens the window.
const std::vector<std::string> &setUp()
{
    static std::vector<std::string> paths;
    if (!paths.empty()) {
        return paths;
    }
    windowSetDimensions(64, 64);
    setScreenDimensions(64, 64);
    setWindowScreenAreaAspectRatio(1, 1);
    if (windowInit() != 0 || windowOpen() != 1) {
        return paths;
    }
    cameraInit();
    fs::path root = fs::temp_directory_path() / ("demoengine-threadbench-" + std::to_string(getpid()));
    fs::create_directories(root);
    std::vector<uint32_t> pixels((size_t)IMAGE_SIZE * IMAGE_SIZE);
    for (int n = 0; n < IMAGE_COUNT; n++) {
        uint32_t seed = 2463534242u + n;
        for (uint32_t &pixel : pixels) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            pixel = (seed & 0x3f3f3f3fu) | 0xff000000u;
        }
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = IMAGE_SIZE;
        image.height = IMAGE_SIZE;
        image.format = PNG_FORMAT_RGBA;
        std::string path = (root / ("image" + std::to_string(n) + ".png")).string();
        png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr);
        paths.push_back(path);
    }
    return paths;
}

// The effect code measured: queue every image, wait, take every texture; the number of textures taken.
const char *const SCRIPT =
    "function loadAll(paths) {"
    "  for (var i = 0; i < paths.length; i++) imageLoadImageAsync(paths[i]);"
    "  threadWaitAsyncCalls();"
    "  var taken = 0;"
    "  for (var i = 0; i < paths.length; i++) taken += imageLoadImage(paths[i]).ptr ? 1 : 0;"
    "  return taken; }";

// Gives the script the image paths as a global array.
void putPaths(const std::vector<std::string> &paths)
{
    duk_context *ctx = jsGetContext();
    duk_push_array(ctx);
    for (size_t i = 0; i < paths.size(); i++) {
        duk_push_string(ctx, paths[i].c_str());
        duk_put_prop_index(ctx, -2, (duk_uarridx_t)i);
    }
    duk_put_global_string(ctx, "benchPaths");
}

void BM_ScriptLoadImages(benchmark::State &state)
{
    const std::vector<std::string> &paths = setUp();
    if (paths.empty()) {
        state.SkipWithError("no window");
        return;
    }
    putPaths(paths);
    duk_context *ctx = jsGetContext();
    loadOpenGlMainContext();
    for (auto _ : state) {
        threadInit((unsigned)state.range(0));
        threadQueueInit();
        duk_get_global_string(ctx, "loadAll");
        duk_get_global_string(ctx, "benchPaths");
        if (duk_pcall(ctx, 1) != 0 || duk_get_int(ctx, -1) != IMAGE_COUNT) {
            state.SkipWithError("the script did not take every texture");
        }
        duk_pop(ctx);
        threadQueueDeinit();
        state.PauseTiming();
        threadDeinit();
        loadOpenGlMainContext();
        memoryDeinitType(KIND_TEXTURE);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * IMAGE_COUNT);
}

BENCHMARK(BM_ScriptLoadImages)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

// Starts the script host on the bundled demo's scripts (read only), runs, prints the ratios.
int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    setVerbose(0);
    systemConnectLayers();
    memoryInit();
    if (setStartPath((std::string(SOURCE_DIR) + "/demoengine").c_str()) != 0 || jsInit() != 0) {
        fprintf(stderr, "No script host.\n");
        return 1;
    }
    jsEvalString(SCRIPT);
    benchRun();
    const BenchRatio ratios[] = {
        {"32 PNGs through a script, 2 workers against none", "BM_ScriptLoadImages/2", "BM_ScriptLoadImages/0"},
        {"32 PNGs through a script, 1 worker against none", "BM_ScriptLoadImages/1", "BM_ScriptLoadImages/0"},
    };
    benchPrintRatios(ratios, (int)(sizeof(ratios) / sizeof(ratios[0])));
    fs::remove_all(fs::temp_directory_path() / ("demoengine-threadbench-" + std::to_string(getpid())));
    jsDeinit();
    windowDeinit();
    return 0;
}
