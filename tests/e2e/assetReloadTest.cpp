// An image saved again while the engine runs in tool mode shows on the next frames; a broken
// save keeps the last good picture with one error line.
#include <png.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "demoRun.h"
#include "xInput.h"
#include "glContext.h"
#include "logCapture.h"

namespace {

const char ENGINE[] = R"(
var Picture = null;
var Settings = {
    processDemoScript: function () { setWindowScreenAreaAspectRatio(16, 9); setPlaylistLength("0:30"); },
    processPlayer: function () {
        addPlayerEffect("show", "data/js/show.js");
        addPlayerScene("", "show", "show", "0:00", "0:30");
    }
};
var Effect = {
    init: function (name) { Picture = imageLoadImage("picture.png"); },
    run: function (name) { setTextureSizeToScreenSize(Picture.ptr); drawTexture(Picture.ptr); },
    deinit: function (name) {}
};
var Utils = { debugPrintStackTrace: function () {} };
)";

// Writes a PNG of one opaque colour beside its place and renames it over, as editors save.
void savePng(const DemoTree &tree, const std::string &relative, int size, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < size * size; i++) {
        pixels.insert(pixels.end(), {r, g, b, 255});
    }
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)size;
    image.height = (png_uint_32)size;
    image.format = PNG_FORMAT_RGBA;
    std::string temporary = tree.path(relative + ".new");
    ASSERT_NE(png_image_write_to_file(&image, temporary.c_str(), 0, pixels.data(), 0, nullptr), 0);
    ASSERT_EQ(rename(temporary.c_str(), tree.path(relative).c_str()), 0);
}

// Waits until the window's pixel at x, y has a colour; false after the timeout.
bool waitForPixel(int x, int y, uint32_t colour, int timeoutMilliseconds = 5000)
{
    for (int waited = 0; waited < timeoutMilliseconds; waited += 20) {
        if (demoWindowPixel(x, y) == colour) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(AssetReload, AnImageSavedDuringAToolRunShowsAndABrokenSaveKeepsIt)
{
    DemoTree tree;
    tree.write("data/js/engine.js", ENGINE);
    tree.write("data/js/show.js", "");
    savePng(tree, "data/picture.png", 4, 255, 0, 0);
    tree.start({"--noMenu", "--tool", "--muteSound", "--resolution", "128x72"});
    ASSERT_TRUE(tree.waitForOutput("Demo started.")) << tree.output();
    EXPECT_TRUE(waitForPixel(64, 36, rgba(255, 0, 0))) << tree.output();

    savePng(tree, "data/picture.png", 8, 0, 255, 0);
    ASSERT_TRUE(tree.waitForOutput("Reloaded image '" + tree.path("data/picture.png") + "' (8x8)")) << tree.output();
    EXPECT_TRUE(waitForPixel(64, 36, rgba(0, 255, 0))) << "the new picture shows";

    // Written in place: the file is empty for a moment, which is not read.
    tree.write("data/picture.png", "not a picture at all");
    ASSERT_TRUE(tree.waitForOutput("the last good picture stays")) << tree.output();
    // Frames drawn after the refusal: the caption's clock has moved on.
    std::string before, caption;
    ASSERT_TRUE(xWindowTitleAt(DEMO_WINDOW_X + 10, DEMO_WINDOW_Y + 10, &before));
    for (int i = 0; i < 200 && (caption.empty() || caption == before); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(xWindowTitleAt(DEMO_WINDOW_X + 10, DEMO_WINDOW_Y + 10, &caption));
    }
    EXPECT_NE(caption, before) << "no frame drawn after the broken save";
    EXPECT_EQ(demoWindowPixel(64, 36), rgba(0, 255, 0)) << "the last good picture stays";
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    std::string output = tree.output();
    EXPECT_EQ(countOccurrences(output, "ERROR: "), 1) << output;
    EXPECT_EQ(countOccurrences(output, "Reloaded image '"), 1) << output;
}

}  // namespace
