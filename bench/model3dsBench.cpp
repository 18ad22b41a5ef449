// 3DS models of about 100 000 faces: the engine's load (chunk check, read, generated cameras and
// lights, textures, normals and display lists or buffers) against the model library's own load,
// frames drawn through display lists, through the vertex-buffer path and in plain immediate mode,
// and the first draw of a loaded model against its tenth, side by side in one run.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <lib3ds/file.h>
#include <lib3ds/mesh.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "benchSupport.h"
#include "model3dsWriter.h"
#include "system/datatypes/memory.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/graphics.h"
#include "system/graphics/object/3ds/3dsplay.h"
#include "system/graphics/object/object3dDraw.h"
#include "system/main.h"
#include "system/ui/window/window.h"

namespace {

constexpr int GRID = 158;   // points along each side of one mesh: 2 x 157 x 157 faces
constexpr int MESHES = 2;   // meshes of the model, about 98 600 faces in all

// Writes the model once: MESHES wavy grids side by side, one material.
std::string modelPath()
{
    static std::string path;
    if (!path.empty()) {
        return path;
    }
    path = "/tmp/demoengine-bench-" + std::to_string(getpid()) + ".3ds";
    Lib3dsFile *file = modelWriterNew(0);
    modelWriterAddMaterial(file, "paint", 0.8f, 0.6f, 0.3f, nullptr);
    for (int mesh = 0; mesh < MESHES; mesh++) {
        std::vector<ModelPoint> points;
        for (int y = 0; y < GRID; y++) {
            for (int x = 0; x < GRID; x++) {
                points.push_back({(float)x / GRID + mesh - 1.0f, (float)y / GRID - 0.5f, 0.05f * (float)((x + y) % 3)});
            }
        }
        std::vector<ModelFace> faces;
        for (int y = 0; y + 1 < GRID; y++) {
            for (int x = 0; x + 1 < GRID; x++) {
                uint16_t a = (uint16_t)(y * GRID + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + GRID + 1),
                         d = (uint16_t)(a + GRID);
                faces.push_back({a, b, c, "paint"});
                faces.push_back({a, c, d, "paint"});
            }
        }
        std::string name = "grid" + std::to_string(mesh);
        modelWriterAddMesh(file, name.c_str(), points.data(), (int)points.size(), nullptr, faces.data(),
                           (int)faces.size());
    }
    modelWriterSave(file, path.c_str());
    lib3ds_file_free(file);
    return path;
}

// Opens a small window once.
bool setUp()
{
    static int state = -1;
    if (state < 0) {
        windowSetDimensions(256, 256);
        setScreenDimensions(256, 256);
        setWindowScreenAreaAspectRatio(1, 1);
        state = windowInit() == 0 && windowOpen() == 1;
        if (state) {
            systemConnectLayers();
            memoryInit();
            openGlExtensionsInit();
            cameraInit();
        }
    }
    return state == 1;
}

void BM_LoadEngine(benchmark::State &state)
{
    std::string path = modelPath();
    if (!setUp()) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(loadObject(path.c_str()));
        glFinish();
        state.PauseTiming();
        memoryDeinitType(KIND_OBJECT);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LoadLibraryOnly(benchmark::State &state)
{
    std::string path = modelPath();
    for (auto _ : state) {
        Lib3dsFile *file = lib3ds_file_load(path.c_str());
        benchmark::DoNotOptimize(file);
        lib3ds_file_free(file);
    }
    state.SetItemsProcessed(state.iterations());
}

// One frame of the model through the engine.
void drawFrame(Object3d *object)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    drawObject(object, "Camera01", 0, 0);
    glFinish();
}

// Draws frames of the model through the engine, compiled as display lists or vertex buffers.
void drawFrames(benchmark::State &state, int vertexBuffers)
{
    std::string path = modelPath();
    if (!setUp()) {
        state.SkipWithError("no window");
        return;
    }
    model3dsForceVertexBuffers(vertexBuffers);
    Object3d *object = loadObject(path.c_str());
    model3dsForceVertexBuffers(0);
    for (auto _ : state) {
        drawFrame(object);
    }
    memoryDeinitType(KIND_OBJECT);
    state.SetItemsProcessed(state.iterations());
}

void BM_DrawDisplayLists(benchmark::State &state)
{
    drawFrames(state, 0);
}

void BM_DrawVertexBuffers(benchmark::State &state)
{
    drawFrames(state, 1);
}

// The draw number `drawn` + 1 of a freshly loaded model; the load and the earlier draws are not timed.
// With forget, the render data is dropped after the load, so the timed first draw makes it (as every
// first draw did when the work was left to it).
void timeNthDraw(benchmark::State &state, int drawn, bool forget)
{
    std::string path = modelPath();
    if (!setUp()) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Object3d *object = loadObject(path.c_str());
        if (forget) {
            model3dsForgetRenderData(object->data.file);
        }
        for (int i = 0; i < drawn; i++) {
            drawFrame(object);
        }
        state.ResumeTiming();
        drawFrame(object);
        state.PauseTiming();
        memoryDeinitType(KIND_OBJECT);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FirstDraw(benchmark::State &state)
{
    timeNthDraw(state, 0, false);
}

void BM_TenthDraw(benchmark::State &state)
{
    timeNthDraw(state, 9, false);
}

void BM_FirstDrawMakingRenderData(benchmark::State &state)
{
    timeNthDraw(state, 0, true);
}

// Draws the same faces in plain immediate mode with their smoothed normals, under the model's view.
void BM_DrawImmediate(benchmark::State &state)
{
    std::string path = modelPath();
    if (!setUp()) {
        state.SkipWithError("no window");
        return;
    }
    Lib3dsFile *file = lib3ds_file_load(path.c_str());
    std::vector<std::vector<float>> normals;
    for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next) {
        normals.emplace_back((size_t)mesh->faces * 9);
        lib3ds_mesh_calculate_normals(mesh, (Lib3dsVector *)normals.back().data());
    }
    setCameraPosition(0, 0, 3);
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        viewReset();
        size_t index = 0;
        for (Lib3dsMesh *mesh = file->meshes; mesh; mesh = mesh->next, index++) {
            glBegin(GL_TRIANGLES);
            for (unsigned face = 0; face < mesh->faces; face++) {
                for (int corner = 0; corner < 3; corner++) {
                    glNormal3fv(&normals[index][(size_t)face * 9 + corner * 3]);
                    glVertex3fv(mesh->pointL[mesh->faceL[face].points[corner]].pos);
                }
            }
            glEnd();
        }
        glFinish();
    }
    lib3ds_file_free(file);
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_LoadEngine)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadLibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawDisplayLists)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawVertexBuffers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawImmediate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_TenthDraw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FirstDrawMakingRenderData)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Runs the benchmarks (five interleaved rounds unless told otherwise) and prints the ratios.
int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    benchRun();
    const BenchRatio ratios[] = {
        {"engine load (everything a draw needs) against lib3ds alone", "BM_LoadEngine", "BM_LoadLibraryOnly"},
        {"vertex-buffer frames against display-list frames", "BM_DrawVertexBuffers", "BM_DrawDisplayLists"},
        {"first draw against tenth draw", "BM_FirstDraw", "BM_TenthDraw"},
        {"first draw making the render data (as before) against tenth draw", "BM_FirstDrawMakingRenderData",
         "BM_TenthDraw"},
    };
    benchPrintRatios(ratios, (int)(sizeof(ratios) / sizeof(ratios[0])));
    return 0;
}
