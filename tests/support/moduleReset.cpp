/*
 * Runs the reset or init function of one engine module after another, so that tests sharing a
 * process do not inherit global settings from each other. It opens no window itself: GlTest::SetUp
 * and ScriptedDemo call it first and open the window afterwards.
 */
#include "moduleReset.h"

#include "scene_globals.h"
#include "system/audio/analysis.h"
#include "system/graphics/analysisTexture.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/graphics/glImmediate.h"
#include "system/graphics/glState.h"
#include "system/graphics/texture.h"
#include "system/graphics/image/image.h"
#include "system/player/frameTimes.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"
#include "system/main.h"
#include "system/player/player.h"
#include "system/player/timeline.h"
#include "system/player/trackEditor.h"
#include "system/rocket/trackEdit.h"
#include "system/thread/thread.h"
#include "system/timer/loop.h"
#include "system/timer/stopSignal.h"
#include "system/timer/timer.h"
#include "system/ui/input/inputSdl.h"
#include "system/ui/window/window.h"

void resetEngineModules(int verbose)
{
    systemConnectLayers();
    engineStateReset();
    setToolMode(0);
    clearDataPath();
    assetWatchInit();
    setVerbose(verbose);
    clearScreenText();
    timerReset();
    loopReset();
    stopSignalReset();
    memoryInit();
    // Window settings made before this call are lost, so a size has to be set after it, as
    // glTestOpen does.
    windowReset();
    inputInit();
    sceneGlobalsReset();
    playerReset();
    frameTimesReset();
    timelineReset();
    trackEditorReset();
    trackEditReset();
    analysisReset();
    analysisTextureReset();
    glStateInit();
    glImmediateInit();
    threadDeinit();
    // Undoes a smaller or larger image limit that a test may have set.
    imageSetMaxPixels(IMAGE_MAX_PIXELS_DEFAULT);
}
