#include "glContext.h"

#include <cstdlib>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include "moduleReset.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/glState.h"
#include "system/graphics/pixelStore.h"
#include "system/ui/window/window.h"
#include "system/ui/window/windowSdl.h"

static GlStateSnapshot opened;   // the state of the test's new context
static bool contextOpen = false;

void glTestOpen(int width, int height)
{
    // NOTE: every test gets a new window and GL context, so that tests sharing one process
    // start from the driver's defaults whatever state a test before them left.
    static bool open = false;
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "GL tests need a display (the test command starts Xvfb)";
    if (open) {
        windowDeinitSdl();
        open = false;
    }
    windowReset();
    windowSetDimensions(width, height);
    setScreenDimensions(width, height);
    setWindowScreenAreaAspectRatio(width, height);
    ASSERT_EQ(windowInit(), 0);
    ASSERT_EQ(windowOpen(), 1);
    open = true;
    // Every test starts with the driver's own entry points, whatever a test before it bound.
    ASSERT_EQ(openGlExtensionsInit(), 1);
    glStateCapture(&opened);
    contextOpen = true;
}

void GlTest::SetUp()
{
    resetEngineModules(verbose);
    glTestOpen(width, height);
}

void GlTest::drainWindowEvents()
{
    // NOTE: the window system's events for a new window come over some milliseconds, with nothing
    // that marks the last one; 200 ms of quiet polling has always been enough under Xvfb.
    SDL_Event drain;
    for (int i = 0; i < 10; i++) {
        SDL_Delay(20);
        while (SDL_PollEvent(&drain)) {
        }
    }
}

void glTestExpectStateGivenBack()
{
    if (!contextOpen) {
        return;
    }
    GlStateSnapshot now;
    glStateCapture(&now);
    char differences[2048];
    if (glStateDescribeDifferences(&opened, &now, differences, sizeof(differences), GL_STATE_GIVEN_BACK_ROWS) > 0) {
        ADD_FAILURE() << "GL state left behind: " << differences;
    }
}

uint32_t glTestPixel(int x, int y)
{
    uint8_t p[4] = {};
    glReadBuffer(GL_BACK);
    PixelState saved;
    pixelStateBegin(&saved);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    pixelStateEnd(&saved);
    return rgba(p[0], p[1], p[2], p[3]);
}

std::vector<uint8_t> glTestReadPixels(int width, int height)
{
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    glReadBuffer(GL_BACK);
    PixelState saved;
    pixelStateBegin(&saved);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    pixelStateEnd(&saved);
    return pixels;
}
