#include "system/player/player.h"

#include <cstdlib>

#include <GL/gl.h>

#include "system/debug/debug.h"
#include "system/debug/debugOpenGl.h"
#include "system/graphics/graphics.h"
#include "system/javascript/javascript.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"
#include "system/ui/window/windowSdl.h"
#include "scene_globals.h"

static struct {
    int toolMode;
    int messageDisplay;
    int refreshRequest;
    int forceRedraw;
    int redraw;
} player = {0, 0, -1, 0, 0};

void setToolMode(int on)
{
    player.toolMode = on;
    setVerbose(on);
}

int isToolMode()
{
    return player.toolMode;
}

void playerInit()
{
    TimerCounter *counter = timerCounterStart("playerInit");
    clearScreenText();
    cameraInit();
    addGlobalsScene();
    jsRunPlayerScripts();
    float clear[4];
    getClearColor(clear);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearDepth(1.0);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    windowUpdateViewport();
    reportOpenGlErrors("OpenGL initialization problems in initialization");
    srand(1);
    timerCounterEnd(counter);
}

void playerRefresh()
{
    player.redraw = player.forceRedraw;
    player.forceRedraw = 0;
    int drawn = !timerIsPaused() || player.redraw;
    if (drawn) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        viewReset();
        windowSwapBuffers();
    }
}

void playerDeinit()
{
    TimerCounter *counter = timerCounterStart("playerDeinit");
    timerCounterEnd(counter);
}

void playerForceRedraw()
{
    player.forceRedraw = 1;
}

void playerRequestRefresh(int deep)
{
    player.refreshRequest = deep;
}

void playerSetMessageDisplay(int on)
{
    player.messageDisplay = on;
    if (on) {
        player.forceRedraw = 1;
    }
}
