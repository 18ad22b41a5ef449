// The first frame of each scene of the bundled demo against its tenth, played in order from the
// scene's start: the main thread's CPU time of each (its thread clock), so the work the driver or the
// engine put off until first use shows as the difference. A first frame happens once per process, so
// each scene is one run of one iteration, in the order the demo plays them; run the executable a few
// times for a spread. Needs a display (tools/dev/with-display.sh starts Xvfb when there is none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bundledDemo.h"
#include "system/player/player.h"
#include "system/timer/threadClock.h"
#include "system/timer/timer.h"

constexpr int WINDOW_WIDTH = 640;  // the window of the benchmark, 16:9
constexpr int WINDOW_HEIGHT = 360;
constexpr float FRAME_SECONDS = 1.0f / 60;
constexpr int FRAMES = 10;  // the first frame and the tenth

namespace {

// Draws the frame at demo time seconds, as a played frame does; returns its CPU seconds.
double frameAt(float seconds)
{
    double begin = threadClockSeconds();
    timerSetTime(seconds);
    playerForceRedraw();
    playerRefresh();
    return threadClockSeconds() - begin;
}

// Plays a scene's first FRAMES frames from its start; reports the first's and the last's CPU time.
void playSceneStart(benchmark::State &state, float start)
{
    for (auto _ : state) {
        double first = frameAt(start), last = 0;
        for (int frame = 1; frame < FRAMES; frame++) {
            last = frameAt(start + frame * FRAME_SECONDS);
        }
        state.counters["first_ms"] = 1000 * first;
        state.counters["tenth_ms"] = 1000 * last;
        state.counters["first_over_tenth"] = last > 0 ? first / last : 0;
    }
}

}  // namespace

// Loads the bundled demo (read only) into a window, then plays each scene's start in time order.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (!benchLoadBundledDemo(WINDOW_WIDTH, WINDOW_HEIGHT)) {
        return 1;
    }
    std::vector<PlayerScene *> scenes;
    for (PlayerScene *scene = getPlayerScenes(); scene; scene = scene->next) {
        if (scene->endTime > scene->startTime && scene->name[0] != '_' && std::string(scene->name) != "GLOBALS") {
            scenes.push_back(scene);
        }
    }
    std::stable_sort(scenes.begin(), scenes.end(),
                     [](const PlayerScene *a, const PlayerScene *b) { return a->startTime < b->startTime; });
    for (PlayerScene *scene : scenes) {
        float start = scene->startTime;
        benchmark::RegisterBenchmark(("BM_SceneStart/" + std::string(scene->name)).c_str(),
                                     [start](benchmark::State &state) { playSceneStart(state, start); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    playerDeinit();
    return 0;
}
