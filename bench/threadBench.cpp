// Loading 32 PNGs of 1024 x 1024 through the engine's background path with 0, 1 and 2 workers,
// side by side in one run. Needs a display (tools/with-display.sh starts Xvfb when there is none).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "system/datatypes/memory.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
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
    memoryInit();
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

// The background job: loads one image.
void loadJob(void *path)
{
    imageLoadImageThread((const char *)path);
}

void BM_LoadImages(benchmark::State &state)
{
    const std::vector<std::string> &paths = setUp();
    if (paths.empty()) {
        state.SkipWithError("no window");
        return;
    }
    loadOpenGlMainContext();
    for (auto _ : state) {
        threadInit((unsigned)state.range(0));
        threadQueueInit();
        for (const std::string &path : paths) {
            threadAsyncCall(loadJob, (void *)path.c_str());
        }
        threadWaitAsyncCalls();
        threadQueueDeinit();
        state.PauseTiming();
        threadDeinit();
        loadOpenGlMainContext();
        memoryDeinit();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * IMAGE_COUNT);
}

BENCHMARK(BM_LoadImages)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
