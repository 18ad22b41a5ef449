// Textured quads per second, side by side in one run: drawTexture called from a script as an
// effect calls it, the C++ drawTexture, the interpreter's call of an empty C function, and a
// native immediate-mode quad; then many quads of one texture through one drawTextureBatch call
// (typed and plain arrays) against native loops doing the same GL work. Needs a display
// (tools/dev/with-display.sh starts Xvfb when there is none). Wall-clock time: the driver
// rasterises on threads of its own.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/ui/window/window.h"

namespace {

constexpr int BATCH = 1000;     // quads drawn between two waits for the driver
constexpr int QUAD_SIZE = 8;    // pixels: small, so that the call and not the fill is measured
constexpr int WINDOW_SIZE = 256;

// The effect code measured: one quad per call, and the same quads in one batch call.
const char *const SCRIPT =
    "var benchTexture;"
    "function singleQuads(count) { for (var i = 0; i < count; i++) drawTexture(benchTexture.ptr); }"
    "function placedQuads(count) { var t = benchTexture.ptr; for (var i = 0; i < count; i++) {"
    "  setTexturePosition(t, i % 200, (i * 7) % 200, 0); setTextureRotation(t, 0, 0, i % 360, 0, 0, 1);"
    "  glColor4f(1, 1, 1, 1); drawTexture(t); }"
    "  setTextureRotation(t, 0, 0, 0, 0, 0, 0); setTexturePosition(t, 32, 32, 0); }"
    "function colouredQuads(count) { for (var i = 0; i < count; i++) { glColor4f(1, 1, 1, 1);"
    "  drawTexture(benchTexture.ptr); } }"
    "function emptyCalls(count) { for (var i = 0; i < count; i++) benchNothing(benchTexture.ptr); }"
    "var positions = new Float32Array(3000), sizes = new Float32Array(2000), angles = new Float32Array(1000),"
    "    colours = new Float32Array(4000);"
    "for (var i = 0; i < 1000; i++) {"
    "  positions[3 * i] = i % 200; positions[3 * i + 1] = (i * 7) % 200; sizes[2 * i] = sizes[2 * i + 1] = 8;"
    "  angles[i] = i % 360; colours[4 * i] = colours[4 * i + 1] = colours[4 * i + 2] = colours[4 * i + 3] = 1; }"
    "var plainPositions = Array.prototype.slice.call(positions), plainSizes = Array.prototype.slice.call(sizes),"
    "    plainAngles = Array.prototype.slice.call(angles), plainColours = Array.prototype.slice.call(colours);"
    "function batchQuads(count) { drawTextureBatch(benchTexture.ptr, count, positions, sizes, angles, colours); }"
    "function batchPlainQuads(count) {"
    "  drawTextureBatch(benchTexture.ptr, count, plainPositions, plainSizes, plainAngles, plainColours); }";

static struct {
    Texture *texture;
} bench;

// A C function of one argument that does nothing: the interpreter's own cost of a call.
duk_ret_t benchNothing(duk_context *)
{
    return 0;
}

// Runs a script function with BATCH as its argument, then waits for the driver.
void runScript(benchmark::State &state, const char *function)
{
    duk_context *ctx = jsGetContext();
    for (auto _ : state) {
        duk_get_global_string(ctx, function);
        duk_push_int(ctx, BATCH);
        if (duk_pcall(ctx, 1) != 0) {
            state.SkipWithError(duk_safe_to_string(ctx, -1));
        }
        duk_pop(ctx);
        glStateSettle();
        glFinish();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * BATCH);
}

void BM_ScriptDrawTexture(benchmark::State &state)
{
    runScript(state, "singleQuads");
}

void BM_ScriptPlacedDrawTexture(benchmark::State &state)
{
    runScript(state, "placedQuads");
}

void BM_ScriptColouredDrawTexture(benchmark::State &state)
{
    runScript(state, "colouredQuads");
}

void BM_ScriptEmptyCall(benchmark::State &state)
{
    runScript(state, "emptyCalls");
}

void BM_ScriptBatchTyped(benchmark::State &state)
{
    runScript(state, "batchQuads");
}

void BM_ScriptBatchPlain(benchmark::State &state)
{
    runScript(state, "batchPlainQuads");
}

void BM_NativeDrawTexture(benchmark::State &state)
{
    perspective2dBegin(WINDOW_SIZE, WINDOW_SIZE);
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            drawTexture(bench.texture);
        }
        glFinish();
    }
    glStateSettle();
    perspective2dEnd();
    state.SetItemsProcessed((int64_t)state.iterations() * BATCH);
}

// The GL state the engine's quads draw with, set once: canvas, blending, the texture.
void beginNativeQuads()
{
    perspective2dBegin(WINDOW_SIZE, WINDOW_SIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, bench.texture->id);
}

// Puts the state of beginNativeQuads back.
void endNativeQuads()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    perspective2dEnd();
}

// One fixed quad in immediate mode, as a native demo would draw drawTexture's quad.
void BM_NativeQuad(benchmark::State &state)
{
    beginNativeQuads();
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            glBegin(GL_QUADS);
            glTexCoord2f(1, 1);
            glVertex2f(32 + QUAD_SIZE, 32 + QUAD_SIZE);
            glTexCoord2f(0, 1);
            glVertex2f(32, 32 + QUAD_SIZE);
            glTexCoord2f(0, 0);
            glVertex2f(32, 32);
            glTexCoord2f(1, 0);
            glVertex2f(32 + QUAD_SIZE, 32);
            glEnd();
        }
        glFinish();
    }
    endNativeQuads();
    state.SetItemsProcessed((int64_t)state.iterations() * BATCH);
}

// The corners of quad i of the batch: placed, sized and turned as the script's arrays say.
void nativeCorners(int i, float corners[4][2])
{
    float x = (float)(i % 200), y = (float)((i * 7) % 200), half = QUAD_SIZE / 2.0f;
    float angle = (float)(i % 360) * (float)M_PI / 180.0f, c = cosf(angle), s = sinf(angle);
    const float local[4][2] = {{half, half}, {-half, half}, {-half, -half}, {half, -half}};
    for (int k = 0; k < 4; k++) {
        corners[k][0] = x + half + local[k][0] * c + local[k][1] * s;
        corners[k][1] = y + half - local[k][0] * s + local[k][1] * c;
    }
}

// The batch's quads (position, size, angle, colour) in a native immediate-mode loop.
void BM_NativeQuadLoop(benchmark::State &state)
{
    static const float TEXELS[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    beginNativeQuads();
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            float corners[4][2];
            nativeCorners(i, corners);
            glColor4f(1, 1, 1, 1);
            glBegin(GL_QUADS);
            for (int k = 0; k < 4; k++) {
                glTexCoord2fv(TEXELS[k]);
                glVertex2fv(corners[k]);
            }
            glEnd();
        }
        glFinish();
    }
    endNativeQuads();
    state.SetItemsProcessed((int64_t)state.iterations() * BATCH);
}

// The batch's quads filled natively into vertex arrays and drawn with one glDrawArrays.
void BM_NativeQuadArrays(benchmark::State &state)
{
    static const float TEXELS[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    std::vector<float> positions((size_t)BATCH * 12), texels((size_t)BATCH * 8), colours((size_t)BATCH * 16);
    beginNativeQuads();
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            float corners[4][2];
            nativeCorners(i, corners);
            for (int k = 0; k < 4; k++) {
                float *at = &positions[(size_t)i * 12 + k * 3];
                at[0] = corners[k][0];
                at[1] = corners[k][1];
                at[2] = 0;
                texels[(size_t)i * 8 + k * 2] = TEXELS[k][0];
                texels[(size_t)i * 8 + k * 2 + 1] = TEXELS[k][1];
                for (int channel = 0; channel < 4; channel++) {
                    colours[(size_t)i * 16 + k * 4 + channel] = 1;
                }
            }
        }
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, texels.data());
        glColorPointer(4, GL_FLOAT, 0, colours.data());
        glDrawArrays(GL_QUADS, 0, BATCH * 4);
        glFinish();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    endNativeQuads();
    state.SetItemsProcessed((int64_t)state.iterations() * BATCH);
}

}  // namespace

BENCHMARK(BM_ScriptDrawTexture)->UseRealTime();
BENCHMARK(BM_ScriptPlacedDrawTexture)->UseRealTime();
BENCHMARK(BM_ScriptColouredDrawTexture)->UseRealTime();
BENCHMARK(BM_ScriptEmptyCall)->UseRealTime();
BENCHMARK(BM_NativeDrawTexture)->UseRealTime();
BENCHMARK(BM_NativeQuad)->UseRealTime();
BENCHMARK(BM_ScriptBatchTyped)->UseRealTime();
BENCHMARK(BM_ScriptBatchPlain)->UseRealTime();
BENCHMARK(BM_NativeQuadLoop)->UseRealTime();
BENCHMARK(BM_NativeQuadArrays)->UseRealTime();

// Starts the script host on the bundled demo's scripts (read only), opens a window, runs, prints the ratios.
int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    setVerbose(0);
    systemConnectLayers();
    memoryInit();
    if (setStartPath((std::string(SOURCE_DIR) + "/demoengine").c_str()) != 0 || jsInit() != 0) {
        fprintf(stderr, "No script host.\n");
        return 1;
    }
    windowSetDimensions(WINDOW_SIZE, WINDOW_SIZE);
    setScreenDimensions(WINDOW_SIZE, WINDOW_SIZE);
    setWindowScreenAreaAspectRatio(1, 1);
    if (windowInit() != 0 || windowOpen() != 1) {
        fprintf(stderr, "No OpenGL window.\n");
        return 1;
    }
    cameraInit();
    viewReset();
    std::vector<uint32_t> pixels(64 * 64, 0xff3080c0u);
    ImageData image = {(char *)"quad", (char *)"quad", 64, 64, 4, pixels.data()};
    bench.texture = imageCreateTextureByImageData(&image);
    setTexturePosition(bench.texture, 32, 32, 0);
    setCustomDimensionToTexture(bench.texture, QUAD_SIZE, QUAD_SIZE);
    setTextureCanvasDimensions(bench.texture, WINDOW_SIZE, WINDOW_SIZE);
    duk_context *ctx = jsGetContext();
    duk_push_c_function(ctx, benchNothing, 1);
    duk_put_global_string(ctx, "benchNothing");
    jsEvalString(SCRIPT);
    duk_push_object(ctx);
    jsPutHandle(ctx, bench.texture->handle);
    duk_put_global_string(ctx, "benchTexture");
    benchRun();
    const BenchRatio ratios[] = {
        {"drawTexture through a script against a native textured quad", "BM_ScriptDrawTexture", "BM_NativeQuad"},
        {"drawTexture (C++ call) against a native textured quad", "BM_NativeDrawTexture", "BM_NativeQuad"},
        {"drawTexture through a script against the C++ call", "BM_ScriptDrawTexture", "BM_NativeDrawTexture"},
        {"glColor4f then drawTexture through a script against drawTexture alone", "BM_ScriptColouredDrawTexture",
         "BM_ScriptDrawTexture"},
        {"drawTexture through a script against the interpreter's empty call", "BM_ScriptDrawTexture",
         "BM_ScriptEmptyCall"},
        {"drawTextureBatch (Float32Array) per quad against the native immediate-mode loop", "BM_ScriptBatchTyped",
         "BM_NativeQuadLoop"},
        {"drawTextureBatch (Float32Array) per quad against native vertex arrays", "BM_ScriptBatchTyped",
         "BM_NativeQuadArrays"},
        {"drawTextureBatch (plain arrays) per quad against the native immediate-mode loop", "BM_ScriptBatchPlain",
         "BM_NativeQuadLoop"},
        {"drawTextureBatch (Float32Array) against the same quads placed, turned and tinted by single calls",
         "BM_ScriptBatchTyped", "BM_ScriptPlacedDrawTexture"},
    };
    benchPrintRatios(ratios, (int)(sizeof(ratios) / sizeof(ratios[0])));
    memoryDeinit();
    jsDeinit();
    windowDeinit();
    return 0;
}
