// The bundled demo (read only, from the source tree) loaded into a window of its own as the
// engine's start-up loads it, for the benchmarks that play its frames; the clock paused at 0.
#pragma once

#include <cstdio>
#include <string>

#include "system/datatypes/heap.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/main.h"
#include "system/player/player.h"
#include "system/rocket/synceditor.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

// Opens a width x height window and loads the bundled demo into it; 1, or 0 after a line on stderr.
inline int benchLoadBundledDemo(int width, int height)
{
    setVerbose(0);
    heapKeepFreedMemory();
    systemConnectLayers();
    memoryInit();
    if (setStartPath((std::string(SOURCE_DIR) + "/demoengine").c_str()) != 0 || jsInit() != 0) {
        fprintf(stderr, "No script host.\n");
        return 0;
    }
    windowSetDimensions(width, height);
    setScreenDimensions(width, height);
    setWindowScreenAreaAspectRatio(width, height);
    if (windowInit() != 0 || windowOpen() != 1 || openGlExtensionsInit() != 1) {
        fprintf(stderr, "No OpenGL window.\n");
        return 0;
    }
    syncEditorInit();
    playerInit();
    timerInit(-1);
    timerPause();
    return 1;
}
