#include "system/capture/captureEncoder.h"

#include <png.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "system/debug/debug.h"
#include "system/io/fileSystem.h"

static struct {
    std::mutex lock;
    std::condition_variable changed;  // a frame was queued or finished, or the pool stops
    std::deque<CaptureFrame *> queue;
    std::vector<CaptureFrame *> spare;  // written frames, their buffers kept for reuse
    std::vector<std::thread> threads;
    int busy = 0;      // frames being encoded
    int failures = 0;
    int written = 0;
    std::string failedPath;  // the lowest-numbered frame that could not be written
    std::string failure;     // which, and why
    int stopping = 0;
    double waitSeconds = 0;
    double encodeSeconds = 0;  // summed over the threads
} encoder;

// libpng's error handler: keeps the message for the caller and leaves the write through the jump buffer.
static void pngError(png_structp png, png_const_charp message)
{
    *(std::string *)png_get_error_ptr(png) = message;
    longjmp(png_jmpbuf(png), 1);
}

// Compresses the rows into the open file; 1, or 0 with libpng's message in message.
static int encodeRows(FILE *file, const CaptureFrame *frame, std::vector<png_bytep> &rows, std::string *message)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, pngError, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return 0;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_init_io(png, file);
    png_set_compression_level(png, CAPTURE_PNG_LEVEL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, (png_uint_32)frame->width, (png_uint_32)frame->height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_set_bgr(png);                          // the driver reads pixels back fastest as BGRA
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // the fourth byte of each read-back pixel is dropped
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 1;
}

int captureWritePng(const CaptureFrame *frame, std::string *reason)
{
    std::vector<png_bytep> rows((size_t)frame->height);
    size_t stride = (size_t)frame->width * 4;
    for (int y = 0; y < frame->height; y++) {
        rows[(size_t)y] = (png_bytep)frame->pixels.data() + (size_t)(frame->height - 1 - y) * stride;
    }
    // NOTE: written beside its final name and renamed, so an interrupted capture leaves no cut file.
    std::string temporary = frame->path + ".tmp";
    errno = 0;
    std::string message;
    FILE *file = fopen(temporary.c_str(), "wb");
    int ok = file && encodeRows(file, frame, rows, &message);
    int error = errno;
    if (file && fclose(file) != 0) {
        ok = 0;
        error = error ? error : errno;
    }
    if (ok && fileReplace(temporary.c_str(), frame->path.c_str()) != 0) {
        ok = 0;
        error = errno;
    }
    if (!ok) {
        std::string why = error ? strerror(error) : message.empty() ? "the PNG encoder failed" : message;
        if (reason) {
            *reason = why;
        } else {
            debugLog(LOG_ERROR, "Capture frame '%s' could not be written: %s", frame->path.c_str(), why.c_str());
        }
        remove(temporary.c_str());
    }
    return ok;
}

// One encoder thread: takes frames until the pool stops and the queue is empty.
static void encoderThread()
{
    std::unique_lock<std::mutex> held(encoder.lock);
    for (;;) {
        encoder.changed.wait(held, [] { return !encoder.queue.empty() || encoder.stopping; });
        if (encoder.queue.empty()) {
            return;
        }
        CaptureFrame *frame = encoder.queue.front();
        encoder.queue.pop_front();
        if (encoder.failures > 0) {
            // NOTE: after the first frame that could not be written no other is tried.
            encoder.spare.push_back(frame);
            encoder.changed.notify_all();
            continue;
        }
        encoder.busy++;
        held.unlock();
        auto start = std::chrono::steady_clock::now();
        std::string reason;
        int ok = captureWritePng(frame, &reason);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        held.lock();
        encoder.encodeSeconds += seconds;
        encoder.busy--;
        encoder.written += ok;
        // Frame names grow in length, then in order: the lowest-numbered failure is the one told.
        if (!ok && (encoder.failures++ == 0 || frame->path.size() < encoder.failedPath.size() ||
                    (frame->path.size() == encoder.failedPath.size() && frame->path < encoder.failedPath))) {
            encoder.failedPath = frame->path;
            encoder.failure = "'" + frame->path + "' could not be written: " + reason;
        }
        encoder.spare.push_back(frame);
        encoder.changed.notify_all();
    }
}

void captureEncoderStart(int threads)
{
    engineAssert(encoder.threads.empty());
    threads = threads < 1 ? 1 : (threads > CAPTURE_ENCODER_MAX_THREADS ? CAPTURE_ENCODER_MAX_THREADS : threads);
    encoder.failures = encoder.stopping = encoder.written = 0;
    encoder.failure.clear();
    encoder.failedPath.clear();
    encoder.waitSeconds = encoder.encodeSeconds = 0;
    for (int i = 0; i < threads; i++) {
        encoder.threads.emplace_back(encoderThread);
    }
}

CaptureFrame *captureEncoderTakeFrame()
{
    std::lock_guard<std::mutex> held(encoder.lock);
    if (encoder.spare.empty()) {
        return new CaptureFrame;
    }
    CaptureFrame *frame = encoder.spare.back();
    encoder.spare.pop_back();
    return frame;
}

void captureEncoderSubmit(CaptureFrame *frame)
{
    auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> held(encoder.lock);
    encoder.changed.wait(held, [] { return (int)encoder.queue.size() < CAPTURE_ENCODER_QUEUE_FRAMES; });
    encoder.queue.push_back(frame);
    encoder.waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    encoder.changed.notify_all();
}

int captureEncoderFinish()
{
    {
        std::lock_guard<std::mutex> held(encoder.lock);
        encoder.stopping = 1;
    }
    encoder.changed.notify_all();
    for (std::thread &thread : encoder.threads) {
        thread.join();
    }
    encoder.threads.clear();
    for (CaptureFrame *frame : encoder.spare) {
        delete frame;
    }
    encoder.spare.clear();
    return encoder.failures;
}

int captureEncoderFailed(std::string *failure, int *written)
{
    std::lock_guard<std::mutex> held(encoder.lock);
    if (failure) {
        *failure = encoder.failure;
    }
    if (written) {
        *written = encoder.written;
    }
    return encoder.failures > 0;
}

double captureEncoderWaitSeconds()
{
    return encoder.waitSeconds;
}

double captureEncoderEncodeSeconds()
{
    std::lock_guard<std::mutex> held(encoder.lock);
    return encoder.encodeSeconds;
}
