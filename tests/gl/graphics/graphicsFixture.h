// Shared set-up of the rendering tests: a 64x64 window, the engine camera, bound
// extensions, and textures made from pixel functions through the engine's own upload.
#pragma once

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/datatypes/memory.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/texture.h"
#include "system/ui/window/window.h"

constexpr int TEST_SIZE = 64;  // pixels of the test window, which is also the screen and its canvas

// Packs r, g, b, a as an ImageData word (R in the low byte).
constexpr uint32_t imageWord(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    return (uint32_t)a << 24 | (uint32_t)b << 16 | (uint32_t)g << 8 | r;
}

constexpr uint32_t RED = rgba(255, 0, 0);
constexpr uint32_t GREEN = rgba(0, 255, 0);
constexpr uint32_t BLUE = rgba(0, 0, 255);
constexpr uint32_t WHITE = rgba(255, 255, 255);
constexpr uint32_t BLACK = rgba(0, 0, 0);
constexpr uint32_t LIT = 1;  // an expected pixel that only has to differ from black (a filtered edge)

// Uploads a width x height texture whose pixel x, y (from the bottom left) is colour(x, y).
inline Texture *makeTexture(const char *name, int width, int height, const std::function<uint32_t(int, int)> &colour)
{
    std::vector<uint32_t> pixels((size_t)width * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            pixels[(size_t)y * width + x] = colour(x, y);
        }
    }
    ImageData image = {(char *)name, (char *)name, (uint32_t)width, (uint32_t)height, 4, pixels.data()};
    return imageCreateTextureByImageData(&image);
}

// An 8x8 texture of four 4x4 quadrants: red bottom left, green bottom right, blue top left, white top right.
inline Texture *makeQuadrantTexture(const char *name = "quadrants")
{
    return makeTexture(name, 8, 8, [](int x, int y) {
        if (y < 4) {
            return x < 4 ? imageWord(255, 0, 0) : imageWord(0, 255, 0);
        }
        return x < 4 ? imageWord(0, 0, 255) : imageWord(255, 255, 255);
    });
}

// True when every channel of two packed pixels differs by at most tolerance.
inline bool pixelNear(uint32_t actual, uint32_t expected, int tolerance = 2)
{
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (int)((actual >> shift) & 255), e = (int)((expected >> shift) & 255);
        if (abs(a - e) > tolerance) {
            return false;
        }
    }
    return true;
}

// Formats a packed pixel for failure messages.
inline std::string pixelText(uint32_t pixel)
{
    char text[16];
    snprintf(text, sizeof(text), "%08x", (unsigned)pixel);
    return text;
}

// One pixel to check: where and what colour.
struct PixelCheck {
    int x, y;
    uint32_t colour;
};

// Expects every listed pixel of the back buffer; label names the case.
inline void expectPixels(const std::string &label, const std::vector<PixelCheck> &checks)
{
    for (const PixelCheck &check : checks) {
        uint32_t actual = glTestPixel(check.x, check.y);
        bool matches = check.colour == LIT ? !pixelNear(actual, BLACK, 8) : pixelNear(actual, check.colour);
        EXPECT_TRUE(matches)
            << label << " at " << check.x << "," << check.y << ": " << pixelText(actual) << " instead of "
            << pixelText(check.colour);
    }
}

class GraphicsTest : public GlTest {
protected:
    GraphicsTest() : GlTest(TEST_SIZE, TEST_SIZE) {}
    void SetUp() override
    {
        GlTest::SetUp();
        logCaptureStart();
        openGlExtensionsInit();
        logCaptureStop();
        cameraInit();
        setCameraPerspective(45, 1, 1, 1000);
        viewReset();
        clear(0, 0, 0);
    }

    void TearDown() override
    {
        glStateSettle();
        glTestExpectStateGivenBack();
        windowSetViewportSize(0, 0);
        memoryDeinit();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    // Clears colour and depth with the given colour.
    static void clear(float r, float g, float b)
    {
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};
