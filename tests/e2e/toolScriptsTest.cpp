#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "demoRun.h"
#include "fileBytes.h"

namespace fs = std::filesystem;

namespace {

// Runs a command line through the shell; its status and what it printed.
DemoResult runShell(const std::string &command)
{
    DemoResult result = {-1, ""};
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        result.output.append(buffer, read);
    }
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Every file under a folder, by its path relative to it.
std::set<std::string> filesUnder(const std::string &root)
{
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        files.insert(fs::relative(entry.path(), root).generic_string());
    }
    return files;
}

// The contact sheet takes any demo folder, the one --data takes or the one that holds it as data/,
// and an output file, and writes nothing into the folder; a folder without its own script library
// plays with the bundled one. It names no video command for the frames it removes.
TEST(ToolScripts, ContactSheetOfAnyDemoFolder)
{
    DemoTree tree;
    tree.write("data/js/demo.js", "var Demo = {\n settings: function () { setPlaylistLength('0:01'); },\n"
                                  " timeline: function () {\n"
                                  "  addPlayerEffect('fill', 'data/js/effects/fill.js');\n"
                                  "  addPlayerScene('', 'fill', 'fill', '0:00', '0:01');\n }\n};\n");
    tree.write("data/js/effects/fill.js", "Effect.define({ run: function (n) { Draw.canvas(0, 1, 0, 1);"
                                          " glColor3f(1, 0.5, 0); glRectf(0, 0, 1, 1); } });\n");
    std::set<std::string> before = filesUnder(tree.path(""));
    for (const char *folder : {"", "data"}) {
        SCOPED_TRACE(folder);
        std::string sheet = tree.path("cwd/sheet.png");
        DemoResult result = runShell("DEMOENGINE='" + std::string(DEMOENGINE_BINARY) + "' '" + SOURCE_DIR +
                                     "/tools/author/contact-sheet.sh' '" + tree.path(folder) + "' '" + sheet + "'");
        EXPECT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find("engine.js' is missing: using the bundled script library"), std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("Wrote " + sheet + " from 1 frames."), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("ffmpeg"), std::string::npos) << result.output;
        std::string bytes = readFileBytes(sheet);
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
        fs::remove(sheet);
        EXPECT_EQ(filesUnder(tree.path("")), before) << "the demo folder is as it was";
    }
    DemoResult wrong = runShell(std::string("'") + SOURCE_DIR + "/tools/author/contact-sheet.sh' '" + tree.path("cwd") + "'");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.output.find("holds no demo"), std::string::npos) << wrong.output;
}

// Without a display, play.sh says that the demo plays under Xvfb and how to see it.
TEST(ToolScripts, PlayWithoutADisplaySaysHowToSeeTheDemo)
{
    DemoTree tree;
    DemoResult result = runShell("env -u DISPLAY DEMOENGINE='" + std::string(DEMOENGINE_BINARY) + "' '" +
                                 SOURCE_DIR + "/tools/author/play.sh' --muteSound --resolution 64x64 --capture '" +
                                 tree.path("cwd/frames") + "' --captureEnd 0:00.05");
    EXPECT_EQ(result.status, 0) << result.output;
    for (const char *text : {"there is no display", "plays under Xvfb", "tools/author/play.sh --capture",
                             "tools/author/contact-sheet.sh", "tools/author/screenshot.sh"}) {
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    }
    EXPECT_TRUE(fs::exists(tree.path("cwd/frames/frame_00000.png"))) << result.output;
}

}  // namespace
