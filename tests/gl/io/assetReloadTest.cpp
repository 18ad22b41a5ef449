// Every kind of asset reloads in place when its file changes in tool mode: the next frame shows the
// new file, and a broken replacement keeps the last good version with one error line.
#include <png.h>

#include <lib3ds/file.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileBytes.h"
#include "glContext.h"
#include "logCapture.h"
#include "model3dsWriter.h"
#include "scriptedDemo.h"
#include "system/io/assetWatch.h"
#include "system/player/player.h"

namespace {

struct Colour {
    uint8_t r, g, b;
};

constexpr Colour RED = {230, 30, 30};
constexpr Colour GREEN = {30, 230, 30};
constexpr Colour BLACK = {0, 0, 0};
constexpr Colour WHITE = {255, 255, 255};
constexpr int CHANNEL_TOLERANCE = 40;  // blending, lighting and filtering move a channel by less

// Bytes no loader accepts.
const std::string BROKEN = "\x89PNG\r\n\x1a\n but then nothing a loader can use";

// The bytes of a size x size PNG of one opaque colour.
std::string solidPng(int size, Colour colour)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; i++) {
        pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, 255});
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)size;
    image.height = (png_uint_32)size;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t length = 0;
    png_image_write_to_memory(&image, nullptr, &length, 0, pixels.data(), 0, nullptr);
    std::string bytes(length, '\0');
    png_image_write_to_memory(&image, bytes.data(), &length, 0, pixels.data(), 0, nullptr);
    return bytes;
}

// A spline file of one horizontal stroke across a 64-pixel canvas at height y, 6 pixels wide.
std::string horizontalSpline(float y)
{
    std::string bytes;
    putWord(&bytes, 3);
    putWord(&bytes, 6);
    for (float value : {0.0f, y, -32.0f, 0.0f, -32.0f, 0.0f}) {
        putFloat(&bytes, value);
    }
    return bytes;
}

// The bytes of a 3DS model: a 2x2 square of one material colour, seen whole from its generated Camera01.
std::string squareModel(const std::string &scratch, Colour colour)
{
    static const ModelPoint points[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    Lib3dsFile *file = modelWriterNew(0);
    modelWriterAddMaterial(file, "paint", colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, nullptr);
    ModelFace faces[] = {{0, 1, 2, "paint"}, {0, 2, 3, "paint"}};
    modelWriterAddMesh(file, "square", points, 4, nullptr, faces, 2);
    EXPECT_EQ(modelWriterSave(file, scratch.c_str()), 1);
    lib3ds_file_free(file);
    return readFileBytes(scratch);
}

// One kind of asset: its file, the effect that shows it, the first and the changed file with the
// colour each shows at a pixel, and the line a reload logs.
struct AssetCase {
    const char *kind;
    const char *file;  // under the demo tree
    const char *effect;
    std::function<std::string(const ScriptedDemo &)> first, changed;
    int x, y;
    Colour before, after;
    const char *reloadLine, *errorLine;
};

const AssetCase CASES[] = {
    {"image", "data/pic.png",
     "var T; Effect.define({ init: function () { T = imageLoadImage('pic.png'); },"
     " run: function () { setTextureSizeToScreenSize(T.ptr); drawTexture(T.ptr); } });",
     [](const ScriptedDemo &) { return solidPng(4, RED); }, [](const ScriptedDemo &) { return solidPng(8, GREEN); },
     32, 32, RED, GREEN, "Reloaded image '", "changed but cannot be loaded: the last good picture stays"},
    {"spline", "data/splines/line.dat",
     "var S; Effect.define({ init: function () { S = loadSplineContainerFromFile('data/splines/line.dat'); },"
     " run: function () { perspective2dBegin(64, 64); glColor3f(1, 1, 1);"
     " drawSplineContainer(S.ptr, 0, 1); perspective2dEnd(); } });",
     [](const ScriptedDemo &) { return horizontalSpline(16); }, [](const ScriptedDemo &) { return horizontalSpline(48); },
     32, 48, BLACK, WHITE, "Reloaded spline file '", "the last good drawing stays"},
    {"model", "data/square.3ds",
     "var M; Effect.define({ init: function () { M = loadObject('data/square.3ds'); useObjectCamera(M.ptr, 1); },"
     " run: function () { glMatrixMode(GL_MODELVIEW); glLoadIdentity(); drawObject(M.ptr, 'Camera01', 0, 1); } });",
     [](const ScriptedDemo &demo) { return squareModel(demo.path("scratch.3ds"), RED); },
     [](const ScriptedDemo &demo) { return squareModel(demo.path("scratch.3ds"), GREEN); }, 32, 32, RED, GREEN,
     "Reloaded model '", "the last good model stays"},
    {"font", "data/font.png",
     "Effect.define({ run: function () { setTextDefaults(); setDrawTextString('MM'); setTextSize(4, 4);"
     " setTextPosition(0, 0, 0); drawText2d(); } });",
     [](const ScriptedDemo &) { return solidPng(40, RED); }, [](const ScriptedDemo &) { return solidPng(40, GREEN); },
     6, 6, RED, GREEN, "Reloaded font '", "changed but cannot be used (a PNG of 10 x 10 cells): the last good font stays"},
};

// Expects the window pixel at x, y to be near a colour.
void expectColour(const char *when, int x, int y, Colour colour)
{
    uint32_t pixel = glTestPixel(x, y);
    int r = (int)(pixel >> 24), g = (int)(pixel >> 16 & 255), b = (int)(pixel >> 8 & 255);
    EXPECT_NEAR(r, colour.r, CHANNEL_TOLERANCE) << when;
    EXPECT_NEAR(g, colour.g, CHANNEL_TOLERANCE) << when;
    EXPECT_NEAR(b, colour.b, CHANNEL_TOLERANCE) << when;
}

// Writes a file over the last one with a later modification time and runs the watch as a frame does;
// returns the log of the reload.
std::string replace(ScriptedDemo &demo, const char *file, const std::string &bytes, int seconds)
{
    demo.write(file, bytes);
    demo.touchLater(file, seconds);
    logCaptureStart();
    EXPECT_EQ(assetWatchUpdate(), 0) << "seen, and read at the next check";
    EXPECT_EQ(assetWatchUpdate(), 1);
    return logCaptureStop();
}

TEST(AssetReload, EveryKindShowsItsNewFileAndKeepsTheLastGoodOne)
{
    for (const AssetCase &c : CASES) {
        SCOPED_TRACE(c.kind);
        ScriptedDemo demo;
        setToolMode(1);
        assetWatchSetEnabled(1);
        demo.write(c.file, c.first(demo));
        demo.write("data/js/effects/show.js", c.effect);
        demo.writeDemo("", "addPlayerEffect('show', 'data/js/effects/show.js');"
                           " addPlayerScene('', 'show', 'show', '0:00', '0:10');");
        demo.start();
        demo.frameAt(1.0f);
        expectColour("first file", c.x, c.y, c.before);

        std::string log = replace(demo, c.file, c.changed(demo), 5);
        EXPECT_EQ(countOccurrences(log, c.reloadLine + demo.path(c.file)), 1) << log;
        EXPECT_EQ(countOccurrences(log, "ERROR"), 0) << log;
        demo.frameAt(2.0f);
        expectColour("changed file", c.x, c.y, c.after);

        log = replace(demo, c.file, BROKEN, 10);
        EXPECT_EQ(countOccurrences(log, "ERROR"), 1) << log;
        EXPECT_EQ(countOccurrences(log, c.errorLine), 1) << log;
        demo.frameAt(3.0f);
        expectColour("broken file", c.x, c.y, c.after);
        EXPECT_EQ(assetWatchUpdate(), 0) << "a broken file is reported once";
        setToolMode(0);
    }
}

}  // namespace
