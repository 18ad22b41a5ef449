// The cost of running one effect from the player: an empty script effect
// against an empty native effect, side by side in one run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/player/player.h"

namespace {

struct Timeline {
    PlayerScene *scene;
    PlayerEffect *script;
    PlayerEffect *native;
};

// An effect that does nothing.
void emptyRun(PlayerScene *) {}

// Starts the script host on a temporary demo whose Effect.run does nothing.
Timeline startEmptyDemo()
{
    static Timeline timeline;
    if (timeline.scene) {
        return timeline;
    }
    char pattern[] = "/tmp/demoengine-bench-XXXXXX";
    std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/data/js");
    std::ofstream(root + "/data/js/engine.js")
        << "var Settings = { processDemoScript: function () {}, processPlayer: function () {} };\n"
           "var Effect = { init: function (n) {}, run: function (n) {}, deinit: function (n) {} };\n"
           "var Utils = { debugPrintStackTrace: function () {} };\n";
    std::ofstream(root + "/data/js/empty.js") << "";
    systemConnectLayers();
    memoryInit();
    setStartPath((root + "/demoengine").c_str());
    jsInit();
    timeline.script = addPlayerEffect("script", "data/js/empty.js", nullptr, nullptr, nullptr);
    timeline.native = addPlayerEffect("native", "native", nullptr, emptyRun, nullptr);
    timeline.scene = addPlayerScene(nullptr, "scene", "script", "0:00", "0:10");
    return timeline;
}

void BM_ScriptEffectRun(benchmark::State &state)
{
    Timeline timeline = startEmptyDemo();
    for (auto _ : state) {
        runEffect(timeline.script, timeline.scene);
    }
}
BENCHMARK(BM_ScriptEffectRun);

void BM_NativeEffectRun(benchmark::State &state)
{
    Timeline timeline = startEmptyDemo();
    for (auto _ : state) {
        runEffect(timeline.native, timeline.scene);
    }
}
BENCHMARK(BM_NativeEffectRun);

}  // namespace

BENCHMARK_MAIN();
