#include "glContext.h"

#include <cstdlib>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "system/ui/window/window.h"

void glTestOpen(int width, int height)
{
    static bool open = false;
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "GL tests need a display (the test command starts Xvfb)";
    windowReset();
    windowSetDimensions(width, height);
    setScreenDimensions(width, height);
    setWindowScreenAreaAspectRatio(width, height);
    ASSERT_EQ(windowInit(), 0);
    if (!open) {
        ASSERT_EQ(windowOpen(), 1);
        open = true;
    }
}

uint32_t glTestPixel(int x, int y)
{
    uint8_t p[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return rgba(p[0], p[1], p[2], p[3]);
}

std::vector<uint8_t> glTestReadPixels(int width, int height)
{
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
