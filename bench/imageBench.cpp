// PNG decode and upload throughput, in bytes of RGBA per second: the engine's loader
// against a plain libpng decode of the same files, side by side in one run.
#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "system/datatypes/memory.h"
#include "system/graphics/image/image.h"
#include "system/graphics/texture.h"
#include "system/main.h"
#include "system/ui/window/window.h"

namespace {

// The bundled demo's pictures and a few larger suite files of every colour type.
const char *const FILES[] = {
    "data/moon.png", "data/harbor.png", "data/star.png", "data/tiles.png",
    "tests/fixtures/pngsuite/PngSuite.png", "tests/fixtures/pngsuite/basn3p08.png",
    "tests/fixtures/pngsuite/basn0g16.png", "tests/fixtures/pngsuite/basi6a16.png",
};

// Anchors each entry at SOURCE_DIR, so the files are found from any working directory. Callers
// build the list before their timed loop, which keeps the string work out of the measurement.
std::vector<std::string> paths()
{
    std::vector<std::string> result;
    for (const char *file : FILES) {
        result.push_back(std::string(SOURCE_DIR) + "/" + file);
    }
    return result;
}

// Opens a small window with a GL context once.
void openWindow()
{
    static bool open = false;
    // Two benchmarks call this, and the library may enter each of them several times while it
    // settles the iteration count. The static flag makes every call after a successful open do
    // nothing.
    if (!open) {
        windowSetDimensions(64, 64);
        setScreenDimensions(64, 64);
        setWindowScreenAreaAspectRatio(1, 1);
        open = windowInit() == 0 && windowOpen() == 1;
        systemConnectLayers();
        memoryInit();
    }
}

// Decodes a file to RGBA with libpng's own simplified reader; returns the byte count.
size_t plainDecode(const std::string &path, std::vector<uint8_t> &pixels, png_image &image)
{
    // libpng's simplified reader requires a zeroed structure with its version set before the read
    // begins.
    image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        abort();
    }
    image.format = PNG_FORMAT_RGBA;
    // The size macro depends on the format, so the format must be set first: 32x32 pixels in RGBA
    // need 32 * 32 * 4 = 4096 bytes. A vector reused between files allocates only when a larger
    // picture arrives.
    pixels.resize(PNG_IMAGE_SIZE(image));
    // A negative stride writes the rows bottom-up, as the engine stores them.
    png_image_finish_read(&image, nullptr, pixels.data(), -(png_int_32)PNG_IMAGE_ROW_STRIDE(image), nullptr);
    return pixels.size();
}

void BM_EngineDecode(benchmark::State &state)
{
    std::vector<std::string> files = paths();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string &path : files) {
            ImageData *image = imageLoadPNG(path.c_str());
            // Counts four bytes per pixel whatever the file's colour type, the same measure
            // plainDecode returns, so the two rates compare directly. The dimensions must be read
            // before the image is freed.
            bytes += (size_t)image->width * image->height * 4;
            imageFreeImageData(image);
        }
    }
    state.SetBytesProcessed((int64_t)bytes);
}

void BM_PlainLibpngDecode(benchmark::State &state)
{
    std::vector<std::string> files = paths();
    std::vector<uint8_t> pixels;
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string &path : files) {
            png_image image;
            bytes += plainDecode(path, pixels, image);
        }
    }
    state.SetBytesProcessed((int64_t)bytes);
}

void BM_EngineDecodeAndUpload(benchmark::State &state)
{
    openWindow();
    std::vector<std::string> files = paths();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string &path : files) {
            ImageData *image = imageLoadPNG(path.c_str());
            Texture *texture = imageCreateTextureByImageData(image);
            bytes += (size_t)texture->width * texture->height * 4;
            imageFreeImageData(image);
        }
        // Waits for the driver, so uploads it has queued are paid for inside the iteration that
        // issued them. The textures are then released by kind, which keeps them from piling up
        // over the iterations.
        glFinish();
        memoryDeinitType(KIND_TEXTURE);
    }
    state.SetBytesProcessed((int64_t)bytes);
}

void BM_PlainLibpngDecodeAndUpload(benchmark::State &state)
{
    openWindow();
    std::vector<std::string> files = paths();
    std::vector<uint8_t> pixels;
    std::vector<GLuint> ids;
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string &path : files) {
            png_image image;
            bytes += plainDecode(path, pixels, image);
            GLuint id = 0;
            glGenTextures(1, &id);
            glBindTexture(GL_TEXTURE_2D, id);
            // The default minifying filter expects mipmaps; with only level 0 uploaded, the
            // texture would be incomplete without this.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            // OpenGL has copied the pixels when this returns, so the next file may overwrite the
            // buffer.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         pixels.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            ids.push_back(id);
        }
        glFinish();
        glDeleteTextures((GLsizei)ids.size(), ids.data());
        // Without this the next iteration would delete the same names again.
        ids.clear();
    }
    state.SetBytesProcessed((int64_t)bytes);
}

BENCHMARK(BM_EngineDecode);
BENCHMARK(BM_PlainLibpngDecode);
// Rates here use wall-clock time, because waiting in glFinish need not show up as processor time
// of this thread.
BENCHMARK(BM_EngineDecodeAndUpload)->UseRealTime();
BENCHMARK(BM_PlainLibpngDecodeAndUpload)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
