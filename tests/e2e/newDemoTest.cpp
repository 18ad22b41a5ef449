// tools/new-demo.sh makes a demo folder that the engine plays with --data to its end without an
// error, and never writes into a folder that holds anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demoRun.h"
#include "logCapture.h"

namespace fs = std::filesystem;

namespace {

const std::string NEW_DEMO = std::string(SOURCE_DIR) + "/tools/new-demo.sh";

// Runs tools/new-demo.sh on a folder; its exit status.
int newDemo(const std::string &folder)
{
    std::string command = "'" + NEW_DEMO + "' '" + folder + "' > /dev/null 2>&1";
    int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NewDemo, PlaysToItsEndFromItsOwnFolder)
{
    DemoTree tree;
    // A demo beside the program that must not be played: its library fails loudly.
    tree.write("data/js/engine.js", "throw new Error('the demo beside the program was played');\n");
    std::string folder = tree.path("demos/first");
    ASSERT_EQ(newDemo(folder), 0);
    for (const char *file : {"js/engine.js", "js/demo.js", "js/effects/glow.js", "shaders/glow.fs",
                             "shaders/screen.vs", "music/music.ogg"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / file)) << file;
    }
    DemoResult result =
        tree.run({"--data", folder, "--noMenu", "--verbose", "--resolution", "320x180", "--changePosition", "0:10"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(countOccurrences(result.output, "ERROR"), 0) << result.output;
    EXPECT_EQ(countOccurrences(result.output, "Effect glow is ready"), 1) << result.output;
    EXPECT_EQ(countOccurrences(result.output, "Linking 'glow'"), 1) << result.output;
    EXPECT_NE(result.output.find("filename:'" + folder + "/music/music.ogg'"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Demo ended"), std::string::npos) << result.output;
}

TEST(NewDemo, RefusesAFolderThatHoldsAnything)
{
    DemoTree tree;
    tree.write("mine/notes.txt", "an author's file");
    EXPECT_EQ(newDemo(tree.path("mine")), 1);
    EXPECT_EQ(fs::directory_iterator(tree.path("mine"))->path().filename(), "notes.txt");
    EXPECT_FALSE(fs::exists(tree.path("mine/js")));
    tree.write("file", "x");
    EXPECT_EQ(newDemo(tree.path("file")), 1) << "a file is not a folder";
    fs::create_directories(tree.path("empty"));
    EXPECT_EQ(newDemo(tree.path("empty")), 0) << "an empty folder is filled";
}

TEST(NewDemo, AMissingDataFolderStopsTheProgram)
{
    DemoTree tree;
    DemoResult result = tree.run({"--data", tree.path("nowhere"), "--noMenu"});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_EQ(countOccurrences(result.output, "Demo folder '" + tree.path("nowhere") + "' refused"), 1)
        << result.output;
}

}  // namespace
