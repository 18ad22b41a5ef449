/*
 * Draws known frames into a 64 by 64 window, passes them through the capture readback and checks
 * both the pixels that come back and the PNG written from them. A test calls captureReadbackInit,
 * pushes one CaptureFrame per drawn frame, flushes what is still pending and ends with
 * captureReadbackDeinit. The CaptureFrame objects belong to the test and come back by pointer, so
 * they have to outlive the flush. drawFrame gives each frame its own grey, which exposes a wrong
 * order, and one blue corner, which exposes a flipped picture or swapped channels.
 */
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "glContext.h"
#include "moduleReset.h"
#include "system/capture/captureEncoder.h"
#include "system/capture/captureReadback.h"
#include "system/extensions/gl/extensions.h"

namespace {

constexpr int SIZE = 64;

class CaptureReadbackTest : public GlTest {
protected:
    CaptureReadbackTest() : GlTest(SIZE, SIZE, 0) {}
    void SetUp() override
    {
        GlTest::SetUp();
        // Binds entry points the first test calls directly, such as glGenBuffersARB, so it has to
        // run before the test body.
        openGlExtensionsInit();
    }
    // Draws frame k: the whole frame grey k * 40, the bottom-left quarter blue.
    static void drawFrame(int k)
    {
        glClearColor(k * 40 / 255.0f, k * 40 / 255.0f, k * 40 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // glClear obeys the scissor box, so the second clear colours just 16 by 16 pixels. Left
        // enabled, the box would also clip the grey of the next frame.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, SIZE / 4, SIZE / 4);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // The BGRA pixel x, y (from the bottom left) of a frame as one word, blue in the high byte.
    static uint32_t pixel(const CaptureFrame *frame, int x, int y)
    {
        const unsigned char *p = &frame->pixels[(size_t)(y * frame->width + x) * 4];
        // The alpha byte p[3] is dropped, so pure blue reads 0xff0000.
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
};

TEST_F(CaptureReadbackTest, FramesComeOutInOrderWithTheirPixelsAndTheStateAsFound)
{
    for (int allowPixelBuffers : {0, 1}) {
        int used = captureReadbackInit(SIZE, SIZE, allowPixelBuffers);
        EXPECT_EQ(used, allowPixelBuffers) << "llvmpipe has pixel buffer objects";
        // What a script may have left: an odd pack alignment and a pack buffer of its own.
        GLuint scriptBuffer = 0;
        glGenBuffersARB(1, &scriptBuffer);
        // While a pack buffer is bound, glReadPixels takes its pointer as an offset into that
        // buffer, so the readback has to replace this binding and then put it back.
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, scriptBuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        CaptureFrame frames[4];
        std::vector<CaptureFrame *> ready;
        for (int k = 0; k < 4; k++) {
            drawFrame(k);
            // A push may hand back an earlier frame or null, so the frames are collected here and
            // from the flush loop below.
            if (CaptureFrame *done = captureReadbackPush(&frames[k])) {
                ready.push_back(done);
            }
        }
        while (CaptureFrame *done = captureReadbackFlush()) {
            ready.push_back(done);
        }
        GLint alignment = 0, bound = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &bound);
        EXPECT_EQ(alignment, 8);
        EXPECT_EQ(bound, (GLint)scriptBuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        glDeleteBuffersARB(1, &scriptBuffer);
        captureReadbackDeinit();
        // Asserted first because the loop below indexes ready[0] to ready[3].
        ASSERT_EQ(ready.size(), 4u) << allowPixelBuffers;
        for (int k = 0; k < 4; k++) {
            ASSERT_EQ(ready[(size_t)k], &frames[k]) << allowPixelBuffers;
            // Multiplying by 0x010101 copies the level into all three channels: k = 3 gives 120 =
            // 0x78, hence 0x787878.
            uint32_t grey = (uint32_t)(k * 40) * 0x010101u;
            EXPECT_EQ(pixel(&frames[k], SIZE - 1, SIZE - 1), grey) << allowPixelBuffers << " frame " << k;
            EXPECT_EQ(pixel(&frames[k], 0, 0), 0xff0000u) << allowPixelBuffers << " frame " << k;
        }
    }
}

TEST_F(CaptureReadbackTest, WrittenPngIsTheFrameTopRowFirst)
{
    captureReadbackInit(SIZE, SIZE, 1);
    drawFrame(3);
    CaptureFrame frame;
    frame.path = testing::TempDir() + "captureReadbackTest.png";
    captureReadbackPush(&frame);
    // The single push is expected to leave the frame pending, so the flush has to deliver it.
    ASSERT_EQ(captureReadbackFlush(), &frame);
    captureReadbackDeinit();
    ASSERT_EQ(captureWritePng(&frame), 1);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, frame.path.c_str()));
    EXPECT_EQ(image.format, (png_uint_32)PNG_FORMAT_RGB);
    // Set before PNG_IMAGE_SIZE, which computes the buffer size from the format: 64 x 64 x 3 bytes
    // here.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    auto at = [&](int x, int y) {
        const unsigned char *p = &rgb[(size_t)(y * SIZE + x) * 3];
        // The PNG bytes are in RGB order, so blue lands in the low byte here, unlike in pixel().
        return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    };
    EXPECT_EQ(at(SIZE - 1, 0), 0x787878u) << "top right";
    EXPECT_EQ(at(0, SIZE - 1), 0x0000ffu) << "bottom left is blue";
    remove(frame.path.c_str());
}

}  // namespace
