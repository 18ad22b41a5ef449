// Resident memory of the bundled demo after 10 and after 100 shallow refreshes, and after 10 and
// 100 deep ones, read side by side in one run (counters of the benchmark). The demo runs on a copy
// of data/, so nothing the demo might write lands in the source tree. Needs a display.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/graphics.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/player/player.h"
#include "system/rocket/synceditor.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

namespace fs = std::filesystem;

namespace {

// Resident set size of the process in MiB.
double residentMiB()
{
    long pages = 0, resident = 0;
    FILE *file = fopen("/proc/self/statm", "r");
    if (file) {
        if (fscanf(file, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        fclose(file);
    }
    return resident * (double)sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

// Starts the bundled demo from a copy of data/ in a temporary directory, once.
bool startDemo()
{
    static int started = -1;
    if (started >= 0) {
        return started == 1;
    }
    fs::path root = fs::temp_directory_path() / ("demoengine-refreshbench-" + std::to_string(getpid()));
    fs::create_directories(root);
    fs::copy(fs::path(SOURCE_DIR) / "data", root / "data", fs::copy_options::recursive);
    windowSetDimensions(640, 360);
    setScreenDimensions(640, 360);
    setWindowScreenAreaAspectRatio(16, 9);
    systemConnectLayers();
    memoryInit();
    started = windowInit() == 0 && windowOpen() == 1 && setStartPath((root / "demoengine").c_str()) == 0 &&
              jsInit() == 0;
    if (started) {
        openGlExtensionsInit();
        cameraInit();
        syncEditorInit();
        setToolMode(1);
        setVerbose(0);
        playerInit();
        timerInit(-1);
        timerPause();
    }
    return started == 1;
}

// Refreshes the demo count times, each refresh carried out by one frame.
void refresh(int deep, int count)
{
    for (int i = 0; i < count; i++) {
        playerRequestRefresh(deep);
        playerRefresh();
    }
}

void refreshMemory(benchmark::State &state, int deep)
{
    if (!startDemo()) {
        state.SkipWithError("no window or script host");
        return;
    }
    for (auto _ : state) {
        refresh(deep, 10);
        state.counters["MiB_after_10"] = residentMiB();
        refresh(deep, 90);
        state.counters["MiB_after_100"] = residentMiB();
    }
}

void BM_ShallowRefreshMemory(benchmark::State &state)
{
    refreshMemory(state, 0);
}

void BM_DeepRefreshMemory(benchmark::State &state)
{
    refreshMemory(state, 1);
}

BENCHMARK(BM_ShallowRefreshMemory)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DeepRefreshMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
