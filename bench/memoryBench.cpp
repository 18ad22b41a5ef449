// Where the resident memory of the bundled demo goes up to its first frame: the engine's start-up
// steps run in their order, after an empty GL window that has shown one frame (the baseline), with
// the resident set and the allocator's figures read after each step. Run it from any directory;
// it plays the demo under data/ of the source tree, muted. Needs a display (tools/dev/with-display.sh).
// Not a timing: each step prints its growth, and "--threadCount N" loads with N workers.
#include <malloc.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene_globals.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/graphics.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/player/player.h"
#include "system/rocket/synceditor.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"
#include "system/ui/window/windowSdl.h"

namespace {

// One reading: resident kilobytes, and the allocator's bytes in use, in its arenas and mapped alone.
struct Reading {
    long residentKb;
    size_t inUse, arena, mapped;
};

// Reads VmRSS from /proc/self/status and the allocator's figures.
Reading readMemory()
{
    Reading reading = {0, 0, 0, 0};
    FILE *status = fopen("/proc/self/status", "r");
    char line[256];
    while (status && fgets(line, sizeof(line), status)) {
        if (strncmp(line, "VmRSS:", 6) == 0) {
            reading.residentKb = atol(line + 6);
        }
    }
    if (status) {
        fclose(status);
    }
    struct mallinfo2 info = mallinfo2();
    reading.inUse = info.uordblks + info.hblkhd;
    reading.arena = info.arena;
    reading.mapped = info.hblkhd;
    return reading;
}

// Prints one step: the resident set after it, its growth, and what the allocator says of the growth.
void step(const char *name, Reading *previous)
{
    Reading now = readMemory();
    printf("%-46s resident %7.1f MB  %+7.1f MB   malloc in use %+7.1f MB (arena %+6.1f, mapped %+6.1f)\n", name,
           now.residentKb / 1024.0, (now.residentKb - previous->residentKb) / 1024.0,
           ((double)now.inUse - (double)previous->inUse) / 1048576.0,
           ((double)now.arena - (double)previous->arena) / 1048576.0,
           ((double)now.mapped - (double)previous->mapped) / 1048576.0);
    *previous = now;
}

// Clears, swaps and waits for the driver: what any frame costs the driver the first time.
void showFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    windowSwapBuffers();
    glFinish();
}

}  // namespace

int main(int argc, char **argv)
{
    unsigned workers = argc > 2 && strcmp(argv[1], "--threadCount") == 0 ? (unsigned)atoi(argv[2]) : 0;
    Reading first = readMemory(), at = first;
    step("process start", &at);
    setVerbose(0);
    if (setStartPath((std::string(SOURCE_DIR) + "/demoengine").c_str()) != 0) {
        return 1;
    }
    systemConnectLayers();
    memoryInit();
    windowSetDimensions(640, 360);
    setScreenDimensions(640, 360);
    if (windowInit() != 0 || windowOpen() != 1) {
        fprintf(stderr, "No OpenGL window.\n");
        return 1;
    }
    showFrame();
    step("empty SDL GL window, one frame shown", &at);
    Reading window = at;
    if (jsInit() != 0) {
        return 1;
    }
    step("script host (engine.js, settings)", &at);
    loadOpenGlMainContext();
    threadInit(workers);
    threadQueueInit();
    step("worker threads and their GL contexts", &at);
    openGlExtensionsInit();
    syncEditorInit();
    step("extensions and sync tracks", &at);
    playerInit();
    step("player: every effect's init (images, fonts, models, shaders)", &at);
    threadQueueDeinit();
    step("workers stopped", &at);
    timerInit(getPlaylistLength());
    timerUpdate();
    srand(1);
    playerRefresh();
    glFinish();
    step("first frame", &at);
    for (int i = 0; i < 10; i++) {
        timerUpdate();
        playerRefresh();
    }
    glFinish();
    step("ten more frames", &at);
    printf("above the empty window at the first frames: %+.1f MB resident\n",
           (at.residentKb - window.residentKb) / 1024.0);
    malloc_trim(0);
    step("after returning the allocator's free memory (malloc_trim)", &at);
    // What each kind of resource gives back when released (each step trims the allocator too); the
    // effects' own releases of what is gone by then are refused with a line when they deinitialise.
    printf("released one kind at a time:\n");
    const struct {
        unsigned type;
        const char *name;
    } kinds[] = {{KIND_FBO, "  frame buffers"}, {KIND_TEXTURE, "  textures (images, font)"},
                 {KIND_OBJECT, "  3D objects (display lists, buffers)"},
                 {KIND_GENERAL, "  general blocks (particles, splines)"}};
    for (const auto &kind : kinds) {
        memoryDeinitType(kind.type);
        glFinish();
        malloc_trim(0);
        step(kind.name, &at);
    }
    playerDeinit();
    malloc_trim(0);
    step("  effects deinitialised, shader programs deleted", &at);
    syncEditorDeinit();
    threadDeinit();
    jsDeinit();
    malloc_trim(0);
    step("  script interpreter destroyed", &at);
    windowDeinit();
    return 0;
}
