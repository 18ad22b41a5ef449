// The per-frame cost of watching asset files in tool mode, side by side in one run: one frame's
// capped check of 500 watched files, against examining all 500 every frame.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "system/io/assetWatch.h"

namespace fs = std::filesystem;

namespace {

constexpr int WATCHED_FILES = 500;

// Never called: the files do not change while measured.
int noReload(void *, const char *)
{
    return 1;
}

// A folder of 500 small files, all watched.
struct WatchedFolder {
    std::string directory;
    std::vector<std::string> paths;
    std::vector<int> targets = std::vector<int>(WATCHED_FILES);

    WatchedFolder()
    {
        char pattern[] = "/tmp/demoengine-watchbench-XXXXXX";
        directory = mkdtemp(pattern);
        assetWatchInit();
        assetWatchSetEnabled(1);
        for (int i = 0; i < WATCHED_FILES; i++) {
            paths.push_back(directory + "/asset" + std::to_string(i) + ".png");
            std::ofstream(paths.back()) << "asset";
            assetWatchAdd(&targets[(size_t)i], paths.back().c_str(), noReload);
        }
    }
    ~WatchedFolder()
    {
        assetWatchInit();
        fs::remove_all(directory);
    }
};

// One frame's check: at most ASSET_WATCH_CHECKS_PER_FRAME files examined, round robin.
void BM_FrameCheckOf500WatchedFiles(benchmark::State &state)
{
    WatchedFolder folder;
    for (auto _ : state) {
        benchmark::DoNotOptimize(assetWatchUpdate());
    }
    state.counters["files per frame"] = ASSET_WATCH_CHECKS_PER_FRAME;
}

// What a frame would cost if it examined every one of the 500 files.
void BM_StatOfAll500Files(benchmark::State &state)
{
    WatchedFolder folder;
    for (auto _ : state) {
        struct stat info;
        for (const std::string &path : folder.paths) {
            benchmark::DoNotOptimize(stat(path.c_str(), &info));
        }
    }
    state.counters["files per frame"] = WATCHED_FILES;
}

BENCHMARK(BM_FrameCheckOf500WatchedFiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatOfAll500Files)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
