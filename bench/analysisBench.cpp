// The music analysis of the bundled demo's song (decoding included) against the load of the whole
// bundled demo, side by side in one run:
// - a deep rebuild in process (scripts, images, models, shaders), the song analysed again or its
//   analysis kept;
// - the engine binary with 0 and with 2 workers, on the bundled demo and on the same demo whose song
//   is one second of silence (the anchor: the same work without the song's analysis), timed from the
//   launch to the end of the load: what an audience waits for with --noMenu.
// Then the analysis of five minutes of samples. Wall-clock times: the driver works on threads of its
// own. Needs a display:
//   tools/dev/with-display.sh build/release/bench/analysisBench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "system/audio/analysis.h"
#include "system/audio/wav.h"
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

constexpr int LOG_LINE_SIZE = 4096;  // bytes of a log line read at a time

const std::string MUSIC = std::string(SOURCE_DIR) + "/data/music/tidelight.ogg";

// A directory of this run for a copy of the bundled demo.
fs::path benchDirectory(const char *what)
{
    return fs::temp_directory_path() / ("demoengine-analysisbench-" + std::string(what) + "-" + std::to_string(getpid()));
}

// Starts the script host on a copy of the bundled demo's data, once, in a window.
bool startDemo()
{
    static int started = -1;
    if (started >= 0) {
        return started == 1;
    }
    fs::path root = benchDirectory("rebuild");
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
    state.SetItemsProcessed(state.iterations());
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
    state.SetItemsProcessed(state.iterations());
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

// A copy of the bundled demo's data, with its song or with one second of silence in its place.
std::string demoCopy(bool silentSong)
{
    fs::path root = benchDirectory(silentSong ? "launch-silent" : "launch");
    if (!fs::exists(root)) {
        fs::create_directories(root);
        fs::copy(fs::path(SOURCE_DIR) / "data", root / "data", fs::copy_options::recursive);
        if (silentSong) {
            // NOTE: the decoder goes by the file's signature, so a WAV may stand in under the .ogg name.
            const int rate = 44100;
            FILE *file = fopen((root / "data/music/tidelight.ogg").c_str(), "wb");
            WavFormat format = {WAV_FORMAT_PCM, 1, rate, 16, 2, 0, 0};
            wavWriteHeader(file, &format, 2 * rate);
            std::vector<short> silence(rate, 0);
            fwrite(silence.data(), 2, silence.size(), file);
            fclose(file);
        }
    }
    return (root / "data").string();
}

// Times the engine binary from its launch to the end of its load (the log line of the player's
// initialisation), on a copy of the bundled demo; the run goes on to its end untimed.
void launchBundledDemo(benchmark::State &state, bool silentSong)
{
    std::string command = "cd " SOURCE_DIR " && SDL_AUDIODRIVER=dummy " DEMOENGINE_BINARY
                          " --verbose --noMenu --muteSound --resolution 640x360 --changePosition 1:03.9 --threadCount " +
                          std::to_string(state.range(0)) + " --data " + demoCopy(silentSong) + " 2>&1";
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        FILE *log = popen(command.c_str(), "r");
        double loaded = -1;
        char line[LOG_LINE_SIZE];
        while (log && fgets(line, sizeof(line), log)) {
            if (loaded < 0 && strstr(line, "'playerInit' duration")) {
                loaded = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            }
        }
        if (!log || pclose(log) != 0 || loaded < 0) {
            state.SkipWithError("the engine did not load and run to its end");
            return;
        }
        state.SetIterationTime(loaded);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LaunchBundledDemo(benchmark::State &state)
{
    launchBundledDemo(state, false);
}
BENCHMARK(BM_LaunchBundledDemo)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_LaunchBundledDemoWithASilentSecondForSong(benchmark::State &state)
{
    launchBundledDemo(state, true);
}
BENCHMARK(BM_LaunchBundledDemoWithASilentSecondForSong)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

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
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyseFiveMinutesOfSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    benchRun();
    const BenchRatio ratios[] = {
        {"deep rebuild in process with the song's analysis kept, against analysed again",
         "BM_LoadBundledDemoWithTheAnalysisKept", "BM_LoadBundledDemo"},
    };
    benchPrintRatios(ratios, 1);
    for (const char *workers : {"0", "2"}) {
        double with = benchNanosecondsPerItem((std::string("BM_LaunchBundledDemo/") + workers).c_str());
        double without =
            benchNanosecondsPerItem((std::string("BM_LaunchBundledDemoWithASilentSecondForSong/") + workers).c_str());
        if (with > 0 && without > 0) {
            printf("RATIO launch to the end of the load with %s workers, the song's analysis against the whole: %.3f (%.0f ms added to "
                   "%.0f ms)\n",
                   workers, (with - without) / with, (with - without) / 1e6, with / 1e6);
        }
    }
    std::error_code ignored;
    for (const char *what : {"rebuild", "launch", "launch-silent"}) {
        fs::remove_all(benchDirectory(what), ignored);
    }
    return 0;
}
