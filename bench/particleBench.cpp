// Particles updated and drawn per millisecond, untextured and textured, with and without a
// script callback, against native loops doing the same arithmetic and drawing for each mode; and the
// drawing of a 10 000-point spline container per frame. Side by side in one run; needs a
// display (tools/dev/with-display.sh starts Xvfb when there is none). Wall-clock time: the driver
// rasterises on threads of its own.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/particle/particle.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/math/splines/spline.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

constexpr uint32_t PARTICLES = 10000;  // particles of every container
constexpr int SPLINE_POINTS = 10000;   // control points of the spline container
constexpr int WINDOW_SIZE = 256;       // pixels of a side of the benchmark's window

static struct {
    Texture *texture;
} bench;

// A container of PARTICLES that live long, spread over the screen; textured or not.
static ParticleContainer *makeContainer(bool textured)
{
    ParticleContainer *c = initParticleContainer(nullptr);
    setParticleContainerPerspective3d(c, 0);
    setParticleContainerPosition(c, {128, 128, 0});
    setParticleContainerPositionRange(c, {-120, -120, 0}, {120, 120, 0});
    setParticleContainerParticleScaleRange(c, {0.5f, 0.5f, 0.5f}, {1, 1, 1});
    setParticleContainerParticleDurationRange(c, 1000, 2000);
    if (textured) {
        setParticleContainerDefaultTextureList(c, &bench.texture, 1);
    }
    srand(1);
    initParticleContainerParticles(c, 0, PARTICLES);
    return c;
}

// Binds a script update callback that does what a typical one does: read and set a value.
static void bindScriptCallback(ParticleContainer *c)
{
    duk_context *ctx = jsGetContext();
    duk_push_pointer(ctx, (void *)c->handle);
    duk_put_global_string(ctx, "benchContainer");
    jsEvalString("function benchUpdate(container, particle) { setParticleScale(particle.ptr, 1, 1, 1); }"
                 "bindParticleContainerUpdateParticleFunction(benchContainer, 'benchUpdate');");
}

// One frame of a container: its pass, then the driver's work.
static void runContainer(benchmark::State &state, bool textured, bool callback)
{
    ParticleContainer *c = makeContainer(textured);
    if (callback) {
        bindScriptCallback(c);
    }
    for (auto _ : state) {
        drawParticleContainer(c);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLES);
    memoryDeinitType(KIND_GENERAL);
}

static void particlesPoints(benchmark::State &state)
{
    runContainer(state, false, false);
}
BENCHMARK(particlesPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

static void particlesQuads(benchmark::State &state)
{
    runContainer(state, true, false);
}
BENCHMARK(particlesQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

static void particlesPointsScriptCallback(benchmark::State &state)
{
    runContainer(state, false, true);
}
BENCHMARK(particlesPointsScriptCallback)->Unit(benchmark::kMillisecond)->UseRealTime();

static void particlesQuadsScriptCallback(benchmark::State &state)
{
    runContainer(state, true, true);
}
BENCHMARK(particlesQuadsScriptCallback)->Unit(benchmark::kMillisecond)->UseRealTime();

// The per-particle arithmetic of a pass (progress, fade, three interpolations) on plain records.
static void nativeStep(Particle *p, float now, float &alpha)
{
    float elapsed = now - p->startTime;
    float t = elapsed / p->duration;
    alpha = elapsed < 0.15f ? elapsed / 0.15f : (elapsed < p->duration - 0.15f ? 1 : 0);
    p->position.x = p->positionStart.x + (p->positionEnd.x - p->positionStart.x) * t;
    p->position.y = p->positionStart.y + (p->positionEnd.y - p->positionStart.y) * t;
    p->position.z = p->positionStart.z + (p->positionEnd.z - p->positionStart.z) * t;
    p->scale.x = p->scaleStart.x + (p->scaleEnd.x - p->scaleStart.x) * t;
    p->scale.y = p->scaleStart.y + (p->scaleEnd.y - p->scaleStart.y) * t;
    p->scale.z = p->scaleStart.z + (p->scaleEnd.z - p->scaleStart.z) * t;
    p->angle.x = p->angleStart.x + (p->angleEnd.x - p->angleStart.x) * t;
    p->angle.y = p->angleStart.y + (p->angleEnd.y - p->angleStart.y) * t;
    p->angle.z = p->angleStart.z + (p->angleEnd.z - p->angleStart.z) * t;
}

// The same arithmetic and the same immediate-mode points in a plain loop.
static void nativePoints(benchmark::State &state)
{
    ParticleContainer *c = makeContainer(false);
    float now = timerGetTime();
    perspective2dBegin(WINDOW_SIZE, WINDOW_SIZE);
    glEnable(GL_BLEND);
    glEnable(GL_POINT_SMOOTH);
    for (auto _ : state) {
        for (uint32_t i = 0; i < c->particleCount; i++) {
            Particle *p = &c->particleList[i];
            float alpha;
            nativeStep(p, now, alpha);
            glColor4f(p->color.r, p->color.g, p->color.b, alpha * p->color.a);
            glPointSize((p->scale.x + p->scale.y + p->scale.z) / 3);
            glBegin(GL_POINTS);
            glVertex3f(p->position.x, p->position.y, p->position.z);
            glEnd();
        }
        glFinish();
    }
    glDisable(GL_BLEND);
    perspective2dEnd();
    state.SetItemsProcessed(state.iterations() * PARTICLES);
    memoryDeinitType(KIND_GENERAL);
}
BENCHMARK(nativePoints)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same arithmetic and the same textured quads in a plain loop: each quad's corners placed and
// turned on the CPU, and all of them drawn by one vertex-array call with a colour per corner.
static void nativeQuads(benchmark::State &state)
{
    ParticleContainer *c = makeContainer(true);
    float now = timerGetTime();
    const Texture *texture = bench.texture;
    std::vector<float> positions((size_t)c->particleCount * 12), texels((size_t)c->particleCount * 8),
        colours((size_t)c->particleCount * 16);
    perspective2dBegin(WINDOW_SIZE, WINDOW_SIZE);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (auto _ : state) {
        for (uint32_t i = 0; i < c->particleCount; i++) {
            Particle *p = &c->particleList[i];
            float alpha;
            nativeStep(p, now, alpha);
            double width = texture->width * p->scale.x, height = texture->height * p->scale.y;
            double x0 = p->pivot.x - 0.5 * width, y0 = p->pivot.y - 0.5 * height;
            double turn = -p->angle.z * (M_PI / 180.0), cs = cos(turn), sn = sin(turn);
            double dx = p->position.x - x0, dy = p->position.y - y0;
            const double corners[4][2] = {{x0 + width, y0 + height}, {x0, y0 + height}, {x0, y0}, {x0 + width, y0}};
            const float uv[8] = {1, 1, 0, 1, 0, 0, 1, 0};
            for (int k = 0; k < 4; k++) {
                float *at = &positions[(size_t)i * 12 + (size_t)k * 3];
                at[0] = (float)(dx + cs * corners[k][0] - sn * corners[k][1]);
                at[1] = (float)(dy + sn * corners[k][0] + cs * corners[k][1]);
                at[2] = 0;
                float *colour = &colours[(size_t)i * 16 + (size_t)k * 4];
                colour[0] = p->color.r, colour[1] = p->color.g, colour[2] = p->color.b, colour[3] = alpha * p->color.a;
            }
            memcpy(&texels[(size_t)i * 8], uv, sizeof(uv));
        }
        glVertexPointer(3, GL_FLOAT, 0, positions.data());
        glTexCoordPointer(2, GL_FLOAT, 0, texels.data());
        glColorPointer(4, GL_FLOAT, 0, colours.data());
        glDrawArrays(GL_QUADS, 0, (GLsizei)c->particleCount * 4);
        glFinish();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    perspective2dEnd();
    state.SetItemsProcessed(state.iterations() * PARTICLES);
    memoryDeinitType(KIND_GENERAL);
}
BENCHMARK(nativeQuads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The arithmetic alone, without drawing.
static void nativeArithmetic(benchmark::State &state)
{
    ParticleContainer *c = makeContainer(false);
    float now = timerGetTime();
    for (auto _ : state) {
        float sum = 0;
        for (uint32_t i = 0; i < c->particleCount; i++) {
            float alpha;
            nativeStep(&c->particleList[i], now, alpha);
            sum += alpha;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * PARTICLES);
    memoryDeinitType(KIND_GENERAL);
}
BENCHMARK(nativeArithmetic)->Unit(benchmark::kMillisecond)->UseRealTime();

// A spline container of one 10 000-point zigzag, drawn whole each frame.
static void splineContainer10000(benchmark::State &state)
{
    std::vector<unsigned char> bytes(8 + 8 * (size_t)SPLINE_POINTS);
    int32_t header[2] = {SPLINE_POINTS, 1};
    memcpy(bytes.data(), header, sizeof(header));
    for (int k = 0; k < SPLINE_POINTS; k++) {
        float pair[2] = {k == 0 ? 0.0f : -0.025f, k == 0 ? 100.0f : (k % 2 ? -20.0f : 20.0f)};
        memcpy(bytes.data() + 8 + 8 * (size_t)k, pair, sizeof(pair));
    }
    SplineContainer *container = splineContainerFromData("bench", bytes.data(), bytes.size());
    perspective2dBegin(WINDOW_SIZE, WINDOW_SIZE);
    for (auto _ : state) {
        drawSplineContainer(container, 0, 1);
        glFinish();
    }
    perspective2dEnd();
    glLineWidth(1);
    state.SetItemsProcessed(state.iterations() * SPLINE_POINTS);
    memoryDeinitType(KIND_GENERAL);
}
BENCHMARK(splineContainer10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Starts the script host on the bundled demo's scripts (read only), opens a window, runs, summarises.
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
    setWindowScreenAreaAspectRatio(WINDOW_SIZE, WINDOW_SIZE);
    if (windowInit() != 0 || windowOpen() != 1) {
        fprintf(stderr, "No OpenGL window.\n");
        return 1;
    }
    glViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    std::vector<uint32_t> pixels(64, 0xffffffffu);
    ImageData image = {(char *)"white", (char *)"white", 8, 8, 4, pixels.data()};
    bench.texture = imageCreateTextureByImageData(&image);
    timerPause();
    timerSetTime(1);
    benchRun();
    const BenchRatio ratios[] = {
        {"particle points against a native loop of the same GL work", "particlesPoints", "nativePoints"},
        {"particle textured quads against a native loop of the same GL work", "particlesQuads", "nativeQuads"},
        {"particle points with a script callback against native points", "particlesPointsScriptCallback",
         "nativePoints"},
        {"particle quads with a script callback against native quads", "particlesQuadsScriptCallback",
         "nativeQuads"},
    };
    benchPrintRatios(ratios, (int)(sizeof(ratios) / sizeof(ratios[0])));
    printf("spline frames of 10 000 points per second %.1f\n",
           benchNanosecondsPerItem("splineContainer10000") > 0
               ? 1e9 / benchNanosecondsPerItem("splineContainer10000") / SPLINE_POINTS
               : 0.0);
    memoryDeinit();
    jsDeinit();
    windowDeinit();
    return 0;
}
