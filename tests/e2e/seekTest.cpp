// The frame at a demo time is the same however playback got there: captured from the start,
// from a later position, or in parts on several processes.
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demoRun.h"
#include "fileBytes.h"

namespace fs = std::filesystem;

namespace {

constexpr int FPS = 10;

// A demo of what carries history: particles (with time-based random colours) and textured quads
// drawn after them, a shader effect, and quads placed by the time-based random source.
void writeSeekDemo(DemoTree &tree)
{
    tree.addDocsExample("particles");
    tree.addDocsExample("shaders");
    tree.write("data/js/demo.js", R"(
var Demo = {
    settings: function () {
        windowSetTitle("Seek");
        setPlaylistLength("0:03");
    },

    timeline: function () {
        addShader("quad", "data/shaders/quad.vs");
        addShader("plasma", "data/shaders/plasma.fs");
        addShaderProgram("plasma");
        addShaderToProgramByName("plasma", "quad");
        addShaderToProgramByName("plasma", "plasma");
        addPlayerEffect("plasma", "data/js/effects/plasma.js");
        addPlayerEffect("sparks", "data/js/effects/sparks.js");
        addPlayerEffect("quads", "data/js/effects/quads.js");
        addPlayerScene("", "plasma", "plasma", "0:00", "0:01");
        addPlayerScene("", "sparks", "sparks", "0:00.5", "0:03");
        addPlayerScene("", "quads", "quads", "0:00", "0:03");
    }
};)");
    // No colour is set: the quads must not take the particles' last faded colour.
    tree.write("data/js/effects/quads.js", R"(
var Quads = {};
Effect.define({
    init: function (name) { Quads.star = Images.get("star.png"); },
    run: function (name) {
        for (var i = 0; i < 4; i++) {
            setTexturePosition(Quads.star.ptr, timeRandom() * getScreenWidth(), timeRandom() * getScreenHeight(), 0);
            drawTexture(Quads.star.ptr);
        }
    }
});)");
}

// Captures the demo with the given switches into the tree's folder dir; the run's status (and
// its output into output when given).
int captureInto(const DemoTree &tree, const std::string &dir, std::vector<std::string> extra,
                std::string *output = nullptr)
{
    std::vector<std::string> args = {"--noMenu", "--resolution", "128x72", "--captureFps", std::to_string(FPS),
                                     "--capture", tree.path(dir)};
    args.insert(args.end(), extra.begin(), extra.end());
    DemoResult result = tree.run(args, 240);
    EXPECT_EQ(result.status, 0) << result.output;
    if (output) {
        *output = result.output;
    }
    return result.status;
}

// The path of frame index in a capture folder.
std::string frame(const DemoTree &tree, const std::string &dir, int index)
{
    char name[32];
    snprintf(name, sizeof(name), "frame_%05d.png", index);
    return tree.path(dir + "/" + name);
}

// Expects the frames of a capture started at frame first to equal those of the whole capture.
void expectSameFrames(const DemoTree &tree, const std::string &dir, int first, int count)
{
    for (int i = 0; i < count; i++) {
        std::string later = readFileBytes(frame(tree, dir, i));
        ASSERT_FALSE(later.empty()) << frame(tree, dir, i);
        EXPECT_TRUE(later == readFileBytes(frame(tree, "whole", first + i)))
            << dir << ": frame " << i << " differs from frame " << first + i << " of the whole capture";
    }
}

// An RGB picture read from a PNG, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t *at(int x, int y) const { return &rgb[(size_t)(y * width + x) * 3]; }
};

// Reads a capture's PNG frame; an empty picture when it cannot be read.
Picture readPng(const std::string &file)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return picture;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = (int)image.width;
    picture.height = (int)image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr);
    return picture;
}

// A pixel of the bundled demo's 128 x 72 capture and the colour range its scene gives it there:
// each channel from its minimum to its maximum, and blue at least blueOverRed above red (negative:
// at most that far below).
struct ScenePixel {
    const char *what;
    int second, x, y;
    int min[3], max[3];
    int blueOverRed;
};

// What each scene of the bundled demo shows, a few pixels at fixed times. A missing image or
// model, a shader that did not build or a leaked GL state leaves these pixels black, white or
// in the colour of the scene before.
const ScenePixel BUNDLED_SCENES[] = {
    {"title: the moon, warm white", 6, 119, 36, {220, 200, 120}, {255, 255, 250}, -255},
    {"title: the night sky, dark blue", 6, 10, 5, {0, 0, 12}, {40, 40, 90}, 8},
    {"coast: the drawn lighthouse's line", 20, 30, 25, {100, 110, 120}, {220, 230, 240}, 0},
    {"coast: the darkened night beside it", 20, 26, 25, {0, 0, 5}, {30, 30, 45}, 5},
    {"lighthouse: a red band of the model's tower", 33, 64, 25, {140, 0, 0}, {255, 80, 80}, -255},
    {"fireworks: a building of the skyline", 45, 10, 46, {0, 0, 15}, {30, 30, 50}, 8},
    {"credits: the moon over the sea", 56, 64, 18, {220, 200, 120}, {255, 255, 250}, -255},
};

// Expects the whole capture's pixels of every scene to be in their ranges, and the fireworks'
// sky to hold coloured sparks (not white blots).
void expectBundledScenes(const DemoTree &tree)
{
    for (const ScenePixel &p : BUNDLED_SCENES) {
        Picture picture = readPng(frame(tree, "whole", p.second * FPS));
        ASSERT_EQ(picture.width, 128) << p.what;
        const uint8_t *c = picture.at(p.x, p.y);
        for (int i = 0; i < 3; i++) {
            EXPECT_TRUE(c[i] >= p.min[i] && c[i] <= p.max[i])
                << p.what << ": channel " << i << " is " << (int)c[i] << " at " << p.second << " s";
        }
        EXPECT_GE(c[2] - c[0], p.blueOverRed) << p.what;
    }
    Picture fireworks = readPng(frame(tree, "whole", 45 * FPS));
    ASSERT_EQ(fireworks.width, 128);
    int coloured = 0;
    for (int y = 0; y < 40; y++) {
        for (int x = 0; x < 128; x++) {
            const uint8_t *c = fireworks.at(x, y);
            coloured += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 80;
        }
    }
    EXPECT_GE(coloured, 20) << "the fireworks show coloured sparks over the harbour at 0:45";
}

TEST(Seek, FramesFromALaterPositionEqualThoseFromTheStart)
{
    DemoTree tree;
    writeSeekDemo(tree);
    ASSERT_EQ(captureInto(tree, "whole", {"--captureEnd", "0:03"}), 0);
    struct Case {
        const char *position;
        int firstFrame;
    } cases[] = {{"0:00.5", 5}, {"0:01.5", 15}, {"0:02.5", 25}};
    for (const Case &c : cases) {
        std::string dir = std::string("from") + c.position;
        ASSERT_EQ(captureInto(tree, dir, {"--changePosition", c.position, "--captureEnd", "0:03"}), 0);
        expectSameFrames(tree, dir, c.firstFrame, 30 - c.firstFrame);
    }
}

// The bundled demo, a second from each scene and from a hand-over: played into from its start
// against started there (the sync tracks, the frame buffers of the hand-overs and the glow, the
// lighthouse model's keyframes, the fireworks' particles).
TEST(Seek, TheBundledDemoLooksTheSameFromAnyStart)
{
    DemoTree tree;
    fs::copy(std::string(SOURCE_DIR) + "/data", tree.path("data"), fs::copy_options::recursive);
    std::string played;
    ASSERT_EQ(captureInto(tree, "whole", {"--muteSound"}, &played), 0);
    EXPECT_EQ(played.find("ERROR"), std::string::npos) << played;
    EXPECT_TRUE(fs::exists(frame(tree, "whole", 64 * FPS - 1))) << "the capture plays the demo to its end at 1:04";
    EXPECT_FALSE(fs::exists(frame(tree, "whole", 64 * FPS)));
    struct Case {
        const char *position, *end;
        int firstFrame;
    } cases[] = {{"0:05", "0:06", 50},    {"0:20", "0:21", 200}, {"0:25.5", "0:26.5", 255},
                 {"0:33", "0:34", 330}, {"0:45", "0:46", 450}, {"0:56", "0:57", 560}};
    for (const Case &c : cases) {
        std::string dir = std::string("from") + c.position;
        ASSERT_EQ(captureInto(tree, dir, {"--muteSound", "--changePosition", c.position, "--captureEnd", c.end}), 0);
        expectSameFrames(tree, dir, c.firstFrame, FPS);
    }
    expectBundledScenes(tree);
}

// The parts of a capture joined by tools/author/capture-parallel.sh equal the whole capture, from a demo
// folder and into an output folder whose names hold blanks and a command substitution; an output
// folder that holds anything is refused untouched.
TEST(Seek, ACaptureInPartsOnTwoProcessesEqualsTheWholeCapture)
{
    DemoTree tree;
    writeSeekDemo(tree);
    fs::create_directories(tree.path("data/music"));
    fs::copy_file(std::string(SOURCE_DIR) + "/data/music/harbor.ogg", tree.path("data/music/harbor.ogg"));
    std::string demo = readFileBytes(tree.path("data/js/demo.js"));
    std::string withMusic = demo;
    withMusic.replace(withMusic.find("setPlaylistLength"), 0, "setPlaylistMusic(\"data/music/harbor.ogg\");\n        ");
    tree.write("data/js/demo.js", withMusic);
    ASSERT_EQ(captureInto(tree, "whole", {"--captureEnd", "0:02.5"}), 0);
    // The engine finds data/ beside itself: a demo folder of links to them under an odd name.
    const std::string folder = tree.path("my demo $(touch ran-from-folder)");
    fs::create_directories(folder);
    fs::create_symlink(tree.path("demoengine"), folder + "/demoengine");
    fs::create_directory_symlink(tree.path("data"), folder + "/data");
    const std::string out = tree.path("my frames $(touch ran-from-out)/parts");
    auto runParallel = [&](const std::string &log) {
        std::string command = "cd '" + tree.path("cwd") + "' && SDL_AUDIODRIVER=dummy '" + SOURCE_DIR +
                              "/tools/author/capture-parallel.sh' --parts 2 --engine '" + folder + "/demoengine' '" + out +
                              "' --resolution 128x72 --captureFps " + std::to_string(FPS) +
                              " --captureEnd 0:02.5 > '" + tree.path(log) + "' 2>&1";
        int status = system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(runParallel("parallel.log"), 0) << readFileBytes(tree.path("parallel.log"));
    std::vector<std::string> whole, parts;
    for (const auto &entry : fs::directory_iterator(tree.path("whole"))) {
        whole.push_back(entry.path().filename().generic_string());
    }
    for (const auto &entry : fs::directory_iterator(out)) {
        parts.push_back(entry.path().filename().generic_string());
    }
    std::sort(whole.begin(), whole.end());
    std::sort(parts.begin(), parts.end());
    ASSERT_EQ(whole.size(), 26u) << "25 frames and the music";
    ASSERT_EQ(parts, whole);
    for (const std::string &name : whole) {
        EXPECT_TRUE(readFileBytes(tree.path("whole/" + name)) == readFileBytes(out + "/" + name)) << name;
    }
    EXPECT_NE(readFileBytes(tree.path("parallel.log")).find("25 frames and music.wav in " + out), std::string::npos)
        << readFileBytes(tree.path("parallel.log"));
    // A second capture into the same folder would leave the first one's later frames beside its own.
    ASSERT_EQ(runParallel("again.log"), 1) << readFileBytes(tree.path("again.log"));
    EXPECT_NE(readFileBytes(tree.path("again.log")).find("is not a new or empty folder"), std::string::npos);
    size_t files = 0;
    for (const auto &entry : fs::directory_iterator(out)) {
        files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 26u) << "the folder is as it was";
    for (const auto &entry : fs::recursive_directory_iterator(tree.path(""))) {
        EXPECT_EQ(entry.path().filename().generic_string().rfind("ran-from-", 0), std::string::npos)
            << "a path was run as a command: " << entry.path();
    }
}

}  // namespace
