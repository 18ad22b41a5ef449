// The frame at a demo time is the same however playback got there: captured from the start,
// from a later position, or in parts on several processes.
#include <gtest/gtest.h>

#include <algorithm>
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

// Captures the demo with the given switches into the tree's folder dir; the run's status.
int captureInto(const DemoTree &tree, const std::string &dir, std::vector<std::string> extra)
{
    std::vector<std::string> args = {"--noMenu", "--resolution", "128x72", "--captureFps", std::to_string(FPS),
                                     "--capture", tree.path(dir)};
    args.insert(args.end(), extra.begin(), extra.end());
    DemoResult result = tree.run(args, 240);
    EXPECT_EQ(result.status, 0) << result.output;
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

// The bundled demo, a second from each stretch of it: played into from its start against
// started there (the fireworks' particles, the textured quads after them, the shapes, the model).
TEST(Seek, TheBundledDemoLooksTheSameFromAnyStart)
{
    DemoTree tree;
    fs::copy(std::string(SOURCE_DIR) + "/data", tree.path("data"), fs::copy_options::recursive);
    ASSERT_EQ(captureInto(tree, "whole", {"--muteSound", "--captureEnd", "0:34"}), 0);
    struct Case {
        const char *position, *end;
        int second;
    } cases[] = {{"0:09", "0:10", 9}, {"0:17", "0:18", 17}, {"0:21", "0:22", 21}, {"0:30", "0:31", 30}};
    for (const Case &c : cases) {
        std::string dir = std::string("from") + c.position;
        ASSERT_EQ(captureInto(tree, dir, {"--muteSound", "--changePosition", c.position, "--captureEnd", c.end}), 0);
        expectSameFrames(tree, dir, c.second * FPS, FPS);
    }
}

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
    std::string command = "cd '" + tree.path("cwd") + "' && SDL_AUDIODRIVER=dummy '" + SOURCE_DIR +
                          "/tools/capture-parallel.sh' --parts 2 --engine '" + tree.path("demoengine") + "' '" +
                          tree.path("parts") + "' --resolution 128x72 --captureFps " + std::to_string(FPS) +
                          " --captureEnd 0:02.5 > '" + tree.path("parallel.log") + "' 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << readFileBytes(tree.path("parallel.log"));
    std::vector<std::string> whole, parts;
    for (const auto &entry : fs::directory_iterator(tree.path("whole"))) {
        whole.push_back(entry.path().filename().generic_string());
    }
    for (const auto &entry : fs::directory_iterator(tree.path("parts"))) {
        parts.push_back(entry.path().filename().generic_string());
    }
    std::sort(whole.begin(), whole.end());
    std::sort(parts.begin(), parts.end());
    ASSERT_EQ(whole.size(), 26u) << "25 frames and the music";
    ASSERT_EQ(parts, whole);
    for (const std::string &name : whole) {
        EXPECT_TRUE(readFileBytes(tree.path("whole/" + name)) == readFileBytes(tree.path("parts/" + name))) << name;
    }
}

}  // namespace
