// The bundled demo's seeks into its fireworks against a played frame, side by side in one run: the
// frame at 0:52.48 drawn right after the frame at 0:52.49 (a seek back, so the firework containers
// replay their steps from their nearest kept state, with their script callbacks), the frame at
// 0:38.7 right after the first frame of the demo (a seek in from elsewhere), and frames drawn one
// after another from 0:38 on as the demo plays. All draw every scene active at the time.
// Needs a display (tools/dev/with-display.sh starts Xvfb when there is none); wall-clock time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bundledDemo.h"
#include "system/player/player.h"
#include "system/timer/timer.h"

constexpr int WINDOW_WIDTH = 640;  // the window of the benchmark, 16:9
constexpr int WINDOW_HEIGHT = 360;
constexpr float PLAYED_FROM = 38.0f;  // the fireworks' scene (0:37.5 to 0:52.5)
constexpr float PLAYED_TO = 52.4f;
constexpr float SEEK_BACK_FROM = 52.49f, SEEK_BACK_TO = 52.48f;  // the longest replay
constexpr float SEEK_IN_FROM = 0.0f, SEEK_IN_TO = 38.7f;         // into the scene from its start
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

// Draws the frame at to right after the frame at from.
void seek(benchmark::State &state, float from, float to)
{
    for (auto _ : state) {
        state.PauseTiming();
        frameAt(from);
        state.ResumeTiming();
        frameAt(to);
    }
}

void BM_LongestSeek(benchmark::State &state)
{
    seek(state, SEEK_BACK_FROM, SEEK_BACK_TO);
}
BENCHMARK(BM_LongestSeek)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeekIntoTheScene(benchmark::State &state)
{
    seek(state, SEEK_IN_FROM, SEEK_IN_TO);
}
BENCHMARK(BM_SeekIntoTheScene)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Loads the bundled demo (read only) into a window, then runs both side by side.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!benchLoadBundledDemo(WINDOW_WIDTH, WINDOW_HEIGHT)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    playerDeinit();
    return 0;
}
