/*
 * Makes two worker threads load 32 large PNG files and checks in the log that each was loaded
 * exactly once. The test generates the images and a script that queues them all, waits for the
 * workers, then fetches and draws the textures. A verbose run of one second supplies the log lines
 * that are counted.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "demoRun.h"
#include "logCapture.h"

namespace {

constexpr int IMAGE_COUNT = 32;
constexpr int IMAGE_SIZE = 1024;  // pixels of a side

// Writes a PNG of one colour per quarter, so that every image is its own.
void writeImage(const std::string &path, int n)
{
    std::vector<uint32_t> pixels((size_t)IMAGE_SIZE * IMAGE_SIZE);
    for (int y = 0; y < IMAGE_SIZE; y++) {
        for (int x = 0; x < IMAGE_SIZE; x++) {
            // Each part stays within its 8 bits: n * 7 is at most 217 and x / 4 and y / 4 at most
            // 255, so the last pixel of image 31 is 0xffd9ffff. Only the n part tells the images
            // apart.
            pixels[(size_t)y * IMAGE_SIZE + x] = 0xff000000u | (uint32_t)(n * 7) << 16 | (uint32_t)(x / 4) << 8 | y / 4;
        }
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = IMAGE_SIZE;
    image.height = IMAGE_SIZE;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows. A failed ASSERT returns from this helper only,
    // so the test carries on with its next image.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

// A demo that queues 32 large images for two workers, waits for them and draws them all.
TEST(Threads, TwoWorkersLoadEveryQueuedImageOnce)
{
    DemoTree tree("minimal");
    std::string names;
    for (int n = 0; n < IMAGE_COUNT; n++) {
        writeImage(tree.path("data/image" + std::to_string(n) + ".png"), n);
        names += (n ? ", " : "") + std::string("'image") + std::to_string(n) + ".png'";
    }
    // The names go in as a script array. The wait must stand between the two loops: the second
    // fetches what the workers loaded, and a second load would add another log line. Images are
    // drawn 32 wide on a grid of 40, eight to a row, so they end at 312 by 152, inside the 320 by
    // 180 window.
    tree.write("data/js/engine.js", R"(
var names = [)" + names + R"(], textures = [];
var Settings = {
    processDemoScript: function () { setPlaylistLength("0:01"); },
    processPlayer: function () {
        addPlayerEffect("gallery", "data/js/gallery.js");
        addPlayerScene("", "gallery", "gallery", "0:00", "0:01");
    }
};
var Effect = {
    init: function (name) {
        setResourceCount(names.length);
        for (var i = 0; i < names.length; i++) imageLoadImageAsync(names[i]);
        threadWaitAsyncCalls();
        for (var i = 0; i < names.length; i++) textures.push(imageLoadImage(names[i]));
    },
    run: function (name) {
        for (var i = 0; i < textures.length; i++) {
            setTexturePosition(textures[i].ptr, (i % 8) * 40, Math.floor(i / 8) * 40, 0);
            setCustomDimensionToTexture(textures[i].ptr, 32, 32);
            drawTexture(textures[i].ptr);
        }
    },
    deinit: function (name) {}
};
var Utils = { debugPrintStackTrace: function () {} };)");
    tree.write("data/js/gallery.js", "");
    DemoResult result =
        tree.run({"--noMenu", "--muteSound", "--verbose", "--threadCount", "2", "--resolution", "320x180"}, 240);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(countOccurrences(result.output, "ERROR"), 0) << result.output;
    size_t started = result.output.find("Started 2 threads: ");
    ASSERT_NE(started, std::string::npos) << result.output;
    // 19 is the length of the searched text including its last blank, so that blank is not counted
    // among those of the ids.
    std::string ids = result.output.substr(started + 19, result.output.find('\n', started) - started - 19);
    EXPECT_EQ(countOccurrences(ids, " "), 2) << "two thread ids, each after a blank: '" << ids << "'";
    EXPECT_NE(result.output.find("Ended 2 threads"), std::string::npos);
    for (int n = 0; n < IMAGE_COUNT; n++) {
        std::string line = "Loaded image '" + tree.path("data/image" + std::to_string(n) + ".png") + "' (1024x1024)";
        // A count of 0 means the image was not loaded, 2 that it was loaded twice. The ".png"
        // after the number keeps image1 from matching image10.
        EXPECT_EQ(countOccurrences(result.output, line), 1) << line;
    }
}

}  // namespace
