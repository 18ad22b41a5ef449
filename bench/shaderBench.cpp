// The tool-mode change check of shader files, per file and per frame: shaders are watched by the
// asset watch like every other file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system/datatypes/memory.h"
#include "system/graphics/shader/shader.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"

namespace {

// Declares count shader files in a temporary data tree and returns them.
std::vector<Shader *> declareShaders(int count)
{
    static std::string root;
    if (root.empty()) {
        char pattern[] = "/tmp/demoengine-bench-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/data");
        memoryInit();
        setStartPath((root + "/demoengine").c_str());
        assetWatchInit();
        assetWatchSetEnabled(1);
    }
    std::vector<Shader *> shaders;
    for (int i = 0; i < count; i++) {
        std::string name = "shader" + std::to_string(i) + ".fs";
        std::ofstream(root + "/data/" + name) << "void main() {}\n";
        shaders.push_back(addShader(name.c_str(), name.c_str()));
    }
    return shaders;
}

void BM_ShaderChangeCheck(benchmark::State &state)
{
    std::vector<Shader *> shaders = declareShaders((int)state.range(0));
    benchmark::DoNotOptimize(shaders.data());
    for (auto _ : state) {
        benchmark::DoNotOptimize(assetWatchUpdate());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShaderChangeCheck)->Arg(1)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
