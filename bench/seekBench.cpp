// The longest seek of the bundled demo against a played frame, side by side in one run: the
// frame at 0:11.98 drawn right after the frame at 0:11.99 (a seek back, so both firework
// containers replay their steps from the start, with their script callbacks), and frames drawn
// one after another from 0:06 on as the demo plays. Both draw every scene active at the time.
// Needs a display (tools/dev/with-display.sh starts Xvfb when there is none); wall-clock time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/player/player.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

constexpr int WINDOW_WIDTH = 640;  // the window of the benchmark, 16:9
constexpr int WINDOW_HEIGHT = 360;
constexpr float PLAYED_FROM = 6.0f;  // the fireworks' scene
constexpr float PLAYED_TO = 11.9f;
constexpr float FRAME_SECONDS = 1.0f / 60;

namespace {

// Draws the frame at demo time seconds, as a seek or a played frame does.
void frameAt(float seconds)
{
    timerSetTime(seconds);
    playerForceRedraw();
    playerRefresh();
}

void BM_PlayedFrame(benchmark::State &state)
{
    float t = PLAYED_FROM;
    frameAt(t);
    for (auto _ : state) {
        t += FRAME_SECONDS;
        if (t > PLAYED_TO) {
            state.PauseTiming();
            t = PLAYED_FROM;
            frameAt(t);
            state.ResumeTiming();
        }
        frameAt(t);
    }
}
BENCHMARK(BM_PlayedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LongestSeek(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        frameAt(11.99f);
        state.ResumeTiming();
        frameAt(11.98f);
    }
}
BENCHMARK(BM_LongestSeek)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Loads the bundled demo (read only) into a window, then runs both side by side.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    setVerbose(0);
    systemConnectLayers();
    memoryInit();
    if (setStartPath((std::string(SOURCE_DIR) + "/demoengine").c_str()) != 0 || jsInit() != 0) {
        fprintf(stderr, "No script host.\n");
        return 1;
    }
    windowSetDimensions(WINDOW_WIDTH, WINDOW_HEIGHT);
    setScreenDimensions(WINDOW_WIDTH, WINDOW_HEIGHT);
    setWindowScreenAreaAspectRatio(WINDOW_WIDTH, WINDOW_HEIGHT);
    if (windowInit() != 0 || windowOpen() != 1 || openGlExtensionsInit() != 1) {
        fprintf(stderr, "No OpenGL window.\n");
        return 1;
    }
    playerInit();
    timerInit(-1);
    timerPause();
    benchmark::RunSpecifiedBenchmarks();
    playerDeinit();
    return 0;
}
