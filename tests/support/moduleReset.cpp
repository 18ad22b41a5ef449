#include "moduleReset.h"

#include "scene_globals.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/graphics/texture.h"
#include "system/graphics/image/image.h"
#include "system/player/player.h"
#include "system/thread/thread.h"
#include "system/timer/loop.h"
#include "system/timer/timer.h"
#include "system/ui/input/inputSdl.h"
#include "system/ui/window/window.h"

void resetEngineModules(int verbose)
{
    setToolMode(0);
    setVerbose(verbose);
    clearScreenText();
    timerReset();
    loopReset();
    memoryInit();
    windowReset();
    inputInit();
    sceneGlobalsReset();
    playerReset();
    textureStateReset();
    glStateInit();
    threadDeinit();
    imageSetMaxPixels(IMAGE_MAX_PIXELS_DEFAULT);
}
