/*
 * Runs the engine and the author tools as separate processes and judges them by exit status,
 * printed text and files left behind. The engine tests go through DemoTree, which supplies the
 * folder and collects a DemoResult. The tool tests use runIn, which sends a command through the
 * shell and fills the same kind of result. Much of the log and usage text is matched literally, so
 * a reworded message in the engine has to be changed here too.
 */
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demoRun.h"
#include "logCapture.h"

namespace {

// Compared character by character after the line naming the bad switch, so the order of the lines
// and the final newline count as well.
const char USAGE[] =
    "Available command line switches are:\n"
    "--muteSound - Mutes audio playing\n"
    "--changePosition <SECONDS> - Jumps to following position in the demo\n"
    "--resolution <WIDTH>x<HEIGHT> - Sets width and height of the window\n"
    "--fullscreen <0|1> - 1=fullscreen, 0=windowed\n";

TEST(Startup, CommandLineIsRefusedBeforeAnyWindow)
{
    DemoTree tree("minimal");
    struct Case {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"--bogus"}, "Unknown command line switch '--bogus'\n" + std::string(USAGE)},
        {{"--noMenu", "--file"}, "Unknown command line switch '--file'\n" + std::string(USAGE)},
        {{"--resolution"}, "Unknown command line switch '--resolution'\n" + std::string(USAGE)},
        {{"--threadCount"}, "Unknown command line switch '--threadCount'\n" + std::string(USAGE)},
        {{"--resolution", "big"}, "Invalid resolution 'big': expected <WIDTH>x<HEIGHT> with positive sizes\n"},
        {{"--resolution", "0x480"}, "Invalid resolution '0x480': expected <WIDTH>x<HEIGHT> with positive sizes\n"},
        {{"--resolution", "-640x480"},
         "Invalid resolution '-640x480': expected <WIDTH>x<HEIGHT> with positive sizes\n"},
        {{"--maxImagePixels", "0"}, "Invalid image pixel limit '0': expected a positive whole number of pixels\n"},
        {{"--maxImagePixels", "-5"}, "Invalid image pixel limit '-5': expected a positive whole number of pixels\n"},
        {{"--maxImagePixels", "64M"}, "Invalid image pixel limit '64M': expected a positive whole number of pixels\n"},
    };
    // A switch that lacks its value is reported as unknown, just like a made-up one, while a bad
    // value gets a message of its own. In the case of --noMenu followed by --file, the first is
    // accepted silently and the second is blamed. Comparing the whole output also proves that
    // nothing else was printed.
    for (const Case &c : cases) {
        DemoResult result = tree.run(c.args);
        EXPECT_EQ(result.status, 1) << c.args[0];
        EXPECT_EQ(result.output, c.output);
    }
}

// The verbose log lines of a run in the order they must appear.
const char *const STARTUP_ORDER[] = {
    "Start path: '",
    "Initializing memory",
    "Initializing scripting.",
    "Window dimensions: 320x200",
    "Screen area: x:0, y:10, w:320, h:180",
    "Extension and remaining initializations started.",
    "Initializing effect 'GLOBALS'",
    "'playerInit' duration:",
    "Demo started.",
    "Demo ended, deinitialization started.",
    "Deinitializing effect 'GLOBALS'",
    "'playerDeinit' duration:",
    "Deinitializing memory",
    "'memoryDeinit' duration:",
    "Deinitializing window",
    "Deinitializing scripting.",
    "System deinitialized successfully",
};

TEST(Startup, VerboseRunLogsStartupAndShutdownInOrder)
{
    DemoTree tree("minimal");
    // The size is chosen to be taller than 16:9, so that the log shows bars: 320 * 9 / 16 = 180
    // rows are used and (200 - 180) / 2 = 10 are left above, the y:10 in the expected screen area.
    DemoResult result = tree.run({"--verbose", "--noMenu", "--resolution", "320x200"});
    EXPECT_EQ(result.status, 0) << result.output;
    size_t at = 0;
    for (const char *line : STARTUP_ORDER) {
        // Each search starts where the last match began, so a line that appears only earlier in
        // the log counts as missing. Case matters: "Initializing effect" is not found inside
        // "Deinitializing effect", which keeps start-up and shutdown lines apart.
        size_t found = result.output.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << result.output;
        at = found;
    }
    // The ordered list checks only the start of this line; here the whole path is compared.
    EXPECT_NE(result.output.find("Start path: '" + tree.path("") + "'"), std::string::npos);
    EXPECT_NE(result.output.find("User requested resolution: 320x200"), std::string::npos);
    EXPECT_EQ(countOccurrences(result.output, "ERROR:"), 0) << result.output;
}

TEST(Startup, QuietRunPrintsNothingAndSwitchesLogOncePerPass)
{
    DemoTree tree("minimal");
    // Without --verbose a successful run must leave the output completely empty.
    DemoResult quiet = tree.run({"--noMenu", "--resolution", "64x64"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    DemoResult verbose = tree.run({"--verbose", "--noMenu", "--muteSound", "--threadCount", "0"});
    // The command line is gone through twice, and each pass logs the switch once. One match would
    // mean a lost pass, three a repeated message.
    EXPECT_EQ(countOccurrences(verbose.output, "User requested sound muting."), 2);
    EXPECT_EQ(countOccurrences(verbose.output, "Requested threads: 0"), 2);
    DemoResult limited = tree.run({"--verbose", "--noMenu", "--maxImagePixels", "4096"});
    EXPECT_EQ(limited.status, 0);
    EXPECT_EQ(countOccurrences(limited.output, "Images are limited to 4096 pixels"), 2);
}

// The command line's mute holds against a settings script that unmutes, at start-up and again
// when the player runs the settings.
TEST(Startup, MuteSwitchWinsOverTheSettingsScript)
{
    DemoTree tree;
    // The script asks for sound with soundMute(0), against the switch given below. No signal is
    // sent in this test, so the playlist length of 0:00 is what lets the run end by itself.
    tree.write("data/js/engine.js",
               "var Settings = { processDemoScript: function () { soundMute(0); setPlaylistLength('0:00'); },"
               " processPlayer: function () {} };"
               "var Effect = { init: function (name) {}, run: function (name) {}, deinit: function (name) {} };"
               "var Utils = { debugPrintStackTrace: function () {} };");
    DemoResult result = tree.run({"--verbose", "--noMenu", "--muteSound", "--resolution", "64x64"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(countOccurrences(result.output, "Sound stays muted: --muteSound was given"), 2) << result.output;
    // The refusal message alone would not prove silence; this shows that the audio device was not
    // reported as opened either.
    EXPECT_EQ(result.output.find("Mix_OpenAudio success"), std::string::npos) << result.output;
}

// --help lists every switch with its argument, in the words of the README's list, and ends with 0.
TEST(Startup, HelpListsEverySwitchAsTheReadmeDoes)
{
    DemoTree tree("minimal");
    // The unknown switch after --help must not matter: the status stays 0 and, as checked at the
    // end, no complaint is printed.
    DemoResult result = tree.run({"--noMenu", "--help", "--bogus"});
    EXPECT_EQ(result.status, 0) << result.output;
    std::ifstream readmeFile(std::string(SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    // If the README can't be opened the text stays empty, and each line of the help then fails the
    // search below.
    readme << readmeFile.rdbuf();
    std::istringstream lines(result.output);
    std::string line;
    int switches = 0;
    while (std::getline(lines, line)) {
        // The added newline makes the match run to the end of a README line, so a description cut
        // short in the help is noticed. A blank help line matches any line end.
        EXPECT_NE(readme.str().find(line + "\n"), std::string::npos) << "README lacks: " << line;
        // Adds 1 for a line that begins with exactly two spaces and two dashes, so headings and
        // deeper indented lines don't count.
        switches += line.rfind("  --", 0) == 0;
    }
    // Adding or removing a switch means changing this number together with the README's list.
    EXPECT_EQ(switches, 19) << result.output;
    // The space after each form ends the argument's name, so a longer placeholder would not match.
    for (const char *form : {"  --changePosition M:SS.f ", "  --resolution WxH ", "  --fullscreen 0|1 ",
                             "  --loop M:SS.f:M:SS.f ", "  --capture DIR|FILE.mp4 ", "  --data DIR ", "  --help "}) {
        EXPECT_NE(result.output.find(form), std::string::npos) << form;
    }
    EXPECT_EQ(result.output.find("Unknown command line switch"), std::string::npos);
}

// Runs a command line through the shell in dir; its status and what it printed.
DemoResult runIn(const std::string &dir, const std::string &command)
{
    // The && keeps the command from running in the wrong folder if cd fails. Error output is
    // merged in because usage texts may go to either stream.
    std::string full = "cd '" + dir + "' && " + command + " 2>&1";
    FILE *pipe = popen(full.c_str(), "r");
    DemoResult result = {-1, ""};
    if (!pipe) {
        return result;
    }
    char buffer[4096];
    size_t read;
    // The pipe is read to its end before pclose, so a command with much output neither blocks on a
    // full pipe nor loses its reader.
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        result.output.append(buffer, read);
    }
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself. -1 stands for a pipe that failed to
    // open or a shell that did not exit normally, and no case expects it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The author tools print their usage for --help and for a mistyped switch, and write no file for
// either (a switch is never taken for the name of the file to write).
TEST(Startup, AuthorToolHelpWritesNothing)
{
    DemoTree tree;
    std::string dir = tree.path("");
    // Asking for help gives 0, while a mistyped switch or no argument gives 2, with the usage text
    // in all of them. In "--tidelight --help" the second word stands where the output name belongs
    // and must be refused, not used as a name.
    struct Case {
        const char *binary;
        const char *arguments;
        int status;
        const char *usage;  // a line of the tool's usage text
    } cases[] = {
        {MAKE3DSMODEL_BINARY, "--help", 0, "--seeds <directory>"},
        {MAKE3DSMODEL_BINARY, "-h", 0, "--seeds <directory>"},
        {MAKE3DSMODEL_BINARY, "--halp", 2, "--seeds <directory>"},
        {MAKE3DSMODEL_BINARY, "", 2, "--seeds <directory>"},
#ifdef MUSICSYNTH_BINARY
        {MUSICSYNTH_BINARY, "--help", 0, "--tidelight OUTPUT.ogg"},
        {MUSICSYNTH_BINARY, "-h", 0, "--tidelight OUTPUT.ogg"},
        {MUSICSYNTH_BINARY, "--halp", 2, "--tidelight OUTPUT.ogg"},
        {MUSICSYNTH_BINARY, "--tidelight --help", 2, "--tidelight OUTPUT.ogg"},
        {MUSICSYNTH_BINARY, "", 2, "--tidelight OUTPUT.ogg"},
#endif
    };
    for (const Case &c : cases) {
        // The binary's path is quoted but the arguments are not, so the shell splits "--tidelight
        // --help" into two words and passes none for an empty string.
        DemoResult result = runIn(dir, std::string("'") + c.binary + "' " + c.arguments);
        EXPECT_EQ(result.status, c.status) << c.binary << " " << c.arguments << ": " << result.output;
        EXPECT_NE(result.output.find("usage: "), std::string::npos) << c.binary << " " << c.arguments;
        EXPECT_NE(result.output.find(c.usage), std::string::npos) << c.binary << " " << c.arguments;
    }
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        // Counts each entry whose name is neither of these two. The tools ran with this folder as
        // their current one, so a file mistakenly named "--help" would show up here.
        files += entry.path().filename() != "demoengine" && entry.path().filename() != "cwd";
    }
    EXPECT_EQ(files, 0) << "nothing written";
}

}  // namespace
