/*
 * Takes each drawn frame's pixels out of OpenGL, either straight into the frame's memory or
 * through two pixel buffers used in turn. In the second mode a push starts one read and hands back
 * the frame of the push before, so results lag by one and a final flush fetches the last. Both
 * modes share one static state, which init fills and deinit clears. The calls need the thread
 * whose GL context is current, in the order init, pushes, flush, deinit.
 */
#include "system/capture/captureReadback.h"

#include <cstring>

#include <GL/gl.h>
#include <GL/glext.h>

#include "system/capture/captureEncoder.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/pixelStore.h"

constexpr int READBACK_BUFFERS = 2;  // one being filled by the driver, one being copied out

static struct {
    int width = 0, height = 0;
    int usePbo = 0;
    int packBuffers = 0;  // the driver has pixel buffer objects, so one a script bound must be set aside
    GLuint pbo[READBACK_BUFFERS] = {};
    // Null while no read is pending in the buffer of the same index; otherwise the frame waits
    // here and its pixels are not yet valid.
    CaptureFrame *inFlight[READBACK_BUFFERS] = {};
    int next = 0;  // buffer the next read goes to
    PFNGLMAPBUFFERARBPROC map = nullptr;
    PFNGLUNMAPBUFFERARBPROC unmap = nullptr;
} readback;

// Returns 1 when the driver offers pixel buffer objects with every entry point needed.
static int pixelBuffersAvailable()
{
    const char *extensions = (const char *)glGetString(GL_EXTENSIONS);
    if (!extensions || !strstr(extensions, "GL_ARB_pixel_buffer_object") || !glGenBuffersARB ||
        !glBindBufferARB || !glBufferDataARB || !glDeleteBuffersARB) {
        return 0;
    }
    readback.map = (PFNGLMAPBUFFERARBPROC)openGlGetProcAddress("glMapBufferARB");
    readback.unmap = (PFNGLUNMAPBUFFERARBPROC)openGlGetProcAddress("glUnmapBufferARB");
    return readback.map && readback.unmap;
}

int captureReadbackInit(int width, int height, int allowPixelBuffers)
{
    // Cleared first, because pixelBuffersAvailable stores map and unmap in this same struct.
    readback = {};
    readback.width = width;
    readback.height = height;
    readback.packBuffers = pixelBuffersAvailable();
    readback.usePbo = allowPixelBuffers && readback.packBuffers;
    if (readback.usePbo) {
        GLint packBuffer = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &packBuffer);
        glGenBuffersARB(READBACK_BUFFERS, readback.pbo);
        for (GLuint buffer : readback.pbo) {
            glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffer);
            // Four bytes per BGRA pixel: 1920 x 1080 takes 8294400 bytes, the size push gives the
            // frame's vector, so collect can copy by that size.
            glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, (GLsizeiptrARB)width * height * 4, nullptr, GL_STREAM_READ_ARB);
        }
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, (GLuint)packBuffer);
    }
    return readback.usePbo;
}

// Copies a pixel buffer's finished read into its frame and returns the frame.
static CaptureFrame *collect(int index)
{
    CaptureFrame *frame = readback.inFlight[index];
    if (!frame) {
        return nullptr;
    }
    readback.inFlight[index] = nullptr;
    glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, readback.pbo[index]);
    // Mapping waits until the driver has finished the read into this buffer.
    const void *pixels = readback.map(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB);
    if (pixels) {
        memcpy(frame->pixels.data(), pixels, frame->pixels.size());
        // Unmapped before the next glReadPixels may write to the buffer again.
        readback.unmap(GL_PIXEL_PACK_BUFFER_ARB);
    } else {
        debugLog(LOG_ERROR, "Capture frame '%s': the driver could not map its pixels; the frame is black",
                 frame->path.c_str());
        memset(frame->pixels.data(), 0, frame->pixels.size());
    }
    return frame;
}

// With pixel buffers, pushing A, B, C returns null, A, B, and each frame stays in use here until
// it is returned. Without them the same frame comes back at once.
CaptureFrame *captureReadbackPush(CaptureFrame *frame)
{
    frame->width = readback.width;
    frame->height = readback.height;
    frame->pixels.resize((size_t)readback.width * readback.height * 4);
    PixelState saved;
    pixelStateBegin(&saved);
    GLint packBuffer = 0;
    if (readback.packBuffers) {
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &packBuffer);
    }
    CaptureFrame *ready = frame;
    if (readback.usePbo) {
        int index = readback.next;
        readback.next = (index + 1) % READBACK_BUFFERS;
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, readback.pbo[index]);
        // With a pack buffer bound, the null pointer means offset 0 in it, so the call needn't
        // wait for the pixels.
        glReadPixels(0, 0, readback.width, readback.height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        readback.inFlight[index] = frame;
        ready = collect(readback.next);  // the read before this one, done while this frame was drawn
    } else {
        if (readback.packBuffers) {
            glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);  // else the read would go into the bound buffer
        }
        glReadPixels(0, 0, readback.width, readback.height, GL_BGRA, GL_UNSIGNED_BYTE, frame->pixels.data());
    }
    if (readback.packBuffers) {
        glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, (GLuint)packBuffer);
    }
    pixelStateEnd(&saved);
    return ready;
}

// After a push the next slot is already empty, so the search finds the pending frame in the other
// one; a second call returns null.
CaptureFrame *captureReadbackFlush()
{
    if (!readback.usePbo) {
        return nullptr;
    }
    for (int i = 0; i < READBACK_BUFFERS; i++) {
        int index = (readback.next + i) % READBACK_BUFFERS;
        if (readback.inFlight[index]) {
            GLint packBuffer = 0;
            glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING_ARB, &packBuffer);
            CaptureFrame *frame = collect(index);
            glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, (GLuint)packBuffer);
            return frame;
        }
    }
    return nullptr;
}

void captureReadbackDeinit()
{
    if (readback.usePbo) {
        glDeleteBuffersARB(READBACK_BUFFERS, readback.pbo);
    }
    // Drops pending frame pointers without deleting the frames, so flush comes first.
    readback = {};
}
