// drawTexture calls per millisecond against a minimal native loop drawing the same
// textured quad, side by side in one run.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "system/datatypes/memory.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/texture.h"
#include "system/ui/window/window.h"

namespace {

constexpr int BATCH = 1000;  // quads drawn between two waits for the driver
constexpr int QUAD_SIZE = 8;  // pixels: small, so that the call and not the fill is measured

// Opens a small window and makes one 64x64 texture, once.
Texture *setUp()
{
    static Texture *texture = nullptr;
    if (!texture) {
        windowSetDimensions(256, 256);
        setScreenDimensions(256, 256);
        setWindowScreenAreaAspectRatio(1, 1);
        if (windowInit() != 0 || windowOpen() != 1) {
            return nullptr;
        }
        memoryInit();
        cameraInit();
        std::vector<uint32_t> pixels(64 * 64, 0xff3080c0u);
        ImageData image = {(char *)"quad", (char *)"quad", 64, 64, 4, pixels.data()};
        texture = imageCreateTextureByImageData(&image);
        setTexturePosition(texture, 32, 32, 0);
        setCustomDimensionToTexture(texture, QUAD_SIZE, QUAD_SIZE);
    }
    viewReset();
    return texture;
}

// Reports the quads drawn as items, so the rate reads as calls per second.
void finish(benchmark::State &state)
{
    state.SetItemsProcessed((int64_t)state.iterations() * BATCH);
}

void BM_DrawTexture(benchmark::State &state)
{
    Texture *texture = setUp();
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            drawTexture(texture);
        }
        glFinish();
    }
    finish(state);
}

void BM_DrawTextureInsideCanvas(benchmark::State &state)
{
    Texture *texture = setUp();
    perspective2dBegin(256, 256);
    for (auto _ : state) {
        for (int i = 0; i < BATCH; i++) {
            drawTexture(texture);
        }
        glFinish();
    }
    perspective2dEnd();
    finish(state);
}

void BM_NativeQuad(benchmark::State &state)
{
    Texture *texture = setUp();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 256, 0, 256, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->id);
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
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    finish(state);
}

// The driver renders on threads of its own, so rates are taken over wall-clock time.
BENCHMARK(BM_DrawTexture)->UseRealTime();
BENCHMARK(BM_DrawTextureInsideCanvas)->UseRealTime();
BENCHMARK(BM_NativeQuad)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
