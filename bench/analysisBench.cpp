// The music analysis of the bundled demo's song (decoding included) against the load of the whole
// bundled demo, side by side in one run: a deep rebuild in process (scripts, images, models,
// shaders) with the song analysed again and with its analysis kept, and the engine binary from
// its start to its end (start-up, load, shutdown). Then the analysis of five minutes of samples.
// Wall-clock times: the driver works on threads of its own. Needs a display:
//   tools/with-display.sh build/release/bench/analysisBench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "system/audio/analysis.h"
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

const std::string MUSIC = std::string(SOURCE_DIR) + "/data/music/harbor.ogg";

// Starts the script host on a copy of the bundled demo's data, once, in a window.
bool startDemo()
{
    static int started = -1;
    if (started >= 0) {
        return started == 1;
    }
    fs::path root = fs::temp_directory_path() / ("demoengine-analysisbench-" + std::to_string(getpid()));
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
        setVerbose(0);
        playerInit();
    }
    return started == 1;
}

void BM_AnalyseBundledMusic(benchmark::State &state)
{
    for (auto _ : state) {
        MusicAnalysis analysis = {};
        const char *reason = nullptr;
        analysisComputeFile(MUSIC.c_str(), &analysis, &reason);
        benchmark::DoNotOptimize(analysis.tempo);
    }
}
BENCHMARK(BM_AnalyseBundledMusic)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rebuilds the bundled demo deeply, the song analysed again (as at start-up) or its analysis kept.
void loadBundledDemo(benchmark::State &state, bool analyse)
{
    if (!startDemo()) {
        state.SkipWithError("no window or script host");
        return;
    }
    for (auto _ : state) {
        playerDeinit();
        memoryDeinit();
        if (analyse) {
            analysisReset();
        }
        playerInit();
    }
}

void BM_LoadBundledDemo(benchmark::State &state)
{
    loadBundledDemo(state, true);
}
BENCHMARK(BM_LoadBundledDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadBundledDemoWithTheAnalysisKept(benchmark::State &state)
{
    loadBundledDemo(state, false);
}
BENCHMARK(BM_LoadBundledDemoWithTheAnalysisKept)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RunBundledDemoFromStartToEnd(benchmark::State &state)
{
    for (auto _ : state) {
        int status = system("cd " SOURCE_DIR " && SDL_AUDIODRIVER=dummy " DEMOENGINE_BINARY
                            " --noMenu --muteSound --resolution 640x360 --changePosition 0:34 > /dev/null 2>&1");
        if (status != 0) {
            state.SkipWithError("the engine did not run to its end");
            return;
        }
    }
}
BENCHMARK(BM_RunBundledDemoFromStartToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AnalyseFiveMinutesOfSamples(benchmark::State &state)
{
    const int rate = 44100;
    std::vector<float> samples((size_t)(300 * rate));
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = (float)(0.3 * sin(0.0627 * (double)i) * (i % 22050 < 2000 ? 1.0 : 0.2));
    }
    for (auto _ : state) {
        MusicAnalysis analysis = {};
        analysisComputeSamples(samples.data(), (long long)samples.size(), rate, &analysis);
        benchmark::DoNotOptimize(analysis.tempo);
    }
}
BENCHMARK(BM_AnalyseFiveMinutesOfSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
