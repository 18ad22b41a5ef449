// tools/author/new-demo.sh makes a demo folder that the engine plays with --data to its end without an
// error, and never writes into a folder that holds anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demoRun.h"
#include "logCapture.h"

namespace fs = std::filesystem;

namespace {

const std::string NEW_DEMO = std::string(SOURCE_DIR) + "/tools/author/new-demo.sh";

// Quotes a text for a POSIX shell.
std::string shellQuote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs tools/author/new-demo.sh on a folder (after other switches); its exit status.
int newDemo(const std::string &folder, const std::string &switches = "")
{
    std::string command = shellQuote(NEW_DEMO) + " " + switches + " " + shellQuote(folder) + " > /dev/null 2>&1";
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

// Any folder name, or a title given with --title, makes a demo that runs: the caption is a string of
// the script, whatever the name holds.
TEST(NewDemo, AnyFolderNameGivesADemoThatRuns)
{
    DemoTree tree;
    struct Case {
        std::string name, switches;
    } cases[] = {
        {"say \"hi\" \\", ""},
        {"bad \xff\xfe utf-8 \xe2\x80\xa8", ""},
        {"it's $(touch ran) `touch ran`\nnext line", ""},
        {"titled", "--title " + shellQuote("\"quoted\" \\ title\xc3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = tree.path("demos/" + c.name);
        ASSERT_EQ(newDemo(folder, c.switches), 0);
        DemoResult result = tree.run({"--data", folder, "--noMenu", "--resolution", "64x36", "--changePosition", "0:11.5"});
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(countOccurrences(result.output, "ERROR"), 0) << result.output;
    }
    EXPECT_FALSE(fs::exists(tree.path("cwd/ran")));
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

// A --data that names no demo stops the program before any window with one line that says why.
TEST(NewDemo, ADataFolderThatHoldsNoDemoStopsTheProgram)
{
    DemoTree tree;
    tree.write("holder/data/js/engine.js", "var Settings = {};\n");
    tree.write("scripts/js/demo.js", "var Demo = {};\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--data", tree.path("nowhere")}, "Demo folder '" + tree.path("nowhere") + "' refused"},
        {{"--data", tree.path("scripts")},
         "Demo folder '" + tree.path("scripts") + "' holds no demo: it has no js/engine.js; tools/author/new-demo.sh"},
        {{"--data", tree.path("holder")}, "Demo folder '" + tree.path("holder") +
                                              "' holds no demo: it has no js/engine.js; it holds one in data/: give '" +
                                              tree.path("holder/data") + "'"},
        {{"--noMenu", "--data"}, "Switch '--data' needs a value: a demo folder (one that holds js/engine.js)"},
        {{"--capture"}, "Switch '--capture' needs a value: a folder for the frames or a FILE.mp4"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "--noMenu");
        DemoResult result = tree.run(arguments);
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_EQ(countOccurrences(result.output, c.line), 1) << result.output;
        EXPECT_EQ(result.output.find("Unknown command line switch"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("Window dimensions"), std::string::npos) << result.output;
    }
}

}  // namespace
