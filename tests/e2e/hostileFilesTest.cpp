// A named pipe or a directory in place of any file the engine loads is refused with one line
// naming it, and the demo goes on to its end: nothing waits for a writer that never comes.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "demoRun.h"
#include "logCapture.h"

namespace {

constexpr int RUN_SECONDS_MAX = 20;  // a run that has not ended by then hangs

// A script library that loads one file of every kind; none of them needs to exist.
const char ENGINE[] = R"(
var Settings = {
    processDemoScript: function () { setPlaylistMusic("song.ogg"); setPlaylistLength("0:01"); },
    processPlayer: function () {
        addShader("s", "data/shader.fs");
        addShaderProgram("p");
        addShaderToProgramByName("p", "s");
        addPlayerEffect("load", "data/js/load.js");
        addPlayerScene("", "load", "load", "0:00", "0:01");
    }
};
var Effect = {
    init: function (name) {
        imageLoadImage("picture.png");
        loadObject("model.3ds");
        loadSplineContainerFromFile("data/path.dat");
        syncEditorGetTrack("pulse");
        soundLoadPlaylist("data/list.txt");
    },
    run: function (name) {},
    deinit: function (name) {}
};
var Utils = { debugPrintStackTrace: function () {} };
)";

TEST(HostileFiles, ANamedPipeOrAFolderInPlaceOfALoadedFileIsRefusedAndTheDemoEnds)
{
    const struct {
        const char *kind;
        const char *file;
    } KINDS[] = {
        {"song", "data/song.ogg"},          {"image", "data/picture.png"},  {"model", "data/model.3ds"},
        {"spline", "data/path.dat"},        {"shader", "data/shader.fs"},   {"script", "data/js/load.js"},
        {"font", "data/font.png"},          {"sync track", "data/sync/sync_pulse.track"},
        {"playlist", "data/list.txt"},      {"script library", "data/js/engine.js"},
    };
    for (const auto &kind : KINDS) {
        for (bool pipe : {true, false}) {
            DemoTree tree;
            tree.write("data/js/engine.js", ENGINE);
            tree.write("data/js/load.js", "");
            std::filesystem::create_directories(tree.path("data/sync"));
            std::filesystem::remove(tree.path(kind.file));
            if (pipe) {
                ASSERT_EQ(mkfifo(tree.path(kind.file).c_str(), 0600), 0) << kind.kind;
            } else {
                std::filesystem::create_directories(tree.path(kind.file));
            }
            DemoResult result = tree.run({"--noMenu", "--resolution", "64x48"}, RUN_SECONDS_MAX);
            std::string refusal = pipe ? "it is a named pipe, not a regular file" : "it is a directory, not a regular file";
            EXPECT_EQ(result.status, 0) << kind.kind << (pipe ? " pipe" : " folder") << "\n" << result.output;
            EXPECT_GE(countOccurrences(result.output, refusal), 1) << kind.kind << "\n" << result.output;
            EXPECT_NE(result.output.find(kind.file), std::string::npos) << "names the file: " << kind.kind;
        }
    }
}

}  // namespace
