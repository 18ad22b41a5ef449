/*
 * Checks how names become paths and how files are opened and read, using a temporary tree with a
 * start directory and a separate working directory. Because the two differ, the path returned
 * shows where a name was looked up. The start path, data path and working directory belong to the
 * whole process, so the fixture sets them up for each test and then clears the data path and
 * returns to the old directory. Messages are tested by capturing the log around a call and
 * counting a phrase in it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "tempTree.h"
#include "system/datatypes/memory.h"
#include "system/io/io.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr int FILE_NAMES_FOLD_CASE = 1;  // Windows' file system ignores case
#else
constexpr int FILE_NAMES_FOLD_CASE = 0;
#endif

// Compares two paths as the file system tells names apart.
bool samePathName(std::string a, std::string b)
{
    if (FILE_NAMES_FOLD_CASE) {
        for (std::string *text : {&a, &b}) {
            for (char &c : *text) {
                // The cast matters because tolower is undefined for negative values, which a plain
                // char can hold for non-ASCII letters.
                c = (char)tolower((unsigned char)c);
            }
        }
    }
    return a == b;
}

// A start directory with a data tree, and a separate working directory.
class IoTest : public testing::Test {
protected:
    TempTree tree;
    // start ends in a slash, so relative names are appended to it directly; work has none.
    std::string start, work, previousWork;

    void SetUp() override
    {
        resetEngineModules(1);
        start = tree.root() + "/";  // absolute as the engine forms it (a drive letter in front on Windows)
        work = start + "work";
        fs::create_directories(start + "data/js");
        fs::create_directories(work);
        // Must be read before the next line changes the directory, or TearDown would return to the
        // temporary one.
        previousWork = fs::current_path().generic_string();
        fs::current_path(work);
        // Takes the path of a program and keeps its directory, so the start path becomes start. No
        // file named demoengine has to exist.
        ASSERT_EQ(setStartPath((start + "demoengine").c_str()), 0);
    }
    void TearDown() override
    {
        clearDataPath();
        memoryDeinit();
        // Runs before the fixture's members are destroyed, so the process has left the tree by the
        // time tree goes.
        fs::current_path(previousWork);
    }
    void touch(const std::string &relative, const std::string &text = "x")
    {
        // The temporary stream closes at the end of the statement, so the text is on disk when
        // touch returns. Binary mode keeps line ends as given. The folder must already exist.
        std::ofstream(start + relative, std::ios::binary) << text;
    }
};

// Covers the fallbacks for a name that doesn't match as written. Shader.fs finds shader.fs in
// lower case, but upper.fs doesn't find Upper.fs where case counts. An image name with another
// extension falls back to the PNG, with a warning. A name that isn't found still yields a path,
// plus the missing-file warning.
TEST_F(IoTest, NamesResolveUnderTheStartPath)
{
    touch("data/logo.png");
    touch("data/shader.fs");
    touch("data/Upper.fs");
    touch("data/picture.png");
    touch("data/js/engine.js");
    struct Case {
        const char *name;
        std::string path;
        int imageWarnings, missingWarnings;
        int caseOnly;  // differs from a file's name in case only
    } cases[] = {
        {"logo.png", start + "data/logo.png", 0, 0, 0},
        {"Logo.JPG", start + "data/logo.png", 1, 0, 0},
        {"Shader.fs", start + "data/shader.fs", 0, 0, 1},
        {"upper.fs", start + "data/upper.fs", 0, 1, 1},
        {"picture.bmp", start + "data/picture.png", 1, 0, 0},
        {"data/js/engine.js", start + "data/js/engine.js", 0, 0, 0},
        {"data//js//engine.js", start + "data/js/engine.js", 0, 0, 0},  // messages show no doubled slashes
        {"js/effect.js", start + "js/effect.js", 0, 1, 0},
    };
    for (Case &c : cases) {
        // Where case is ignored, upper.fs does open Upper.fs, so the warning expected elsewhere
        // must not appear.
        if (FILE_NAMES_FOLD_CASE && c.caseOnly) {
            c.missingWarnings = 0;  // the file itself, under the name asked for
        }
        logCaptureStart();
        std::string path = getFilePath(c.name);
        std::string out = logCaptureStop();
        EXPECT_TRUE(samePathName(path, c.path)) << path << " for " << c.name;
        EXPECT_EQ(countOccurrences(out, "Searching for PNG instead."), c.imageWarnings) << c.name;
        EXPECT_EQ(countOccurrences(out, "Couldn't find file '" + std::string(c.name) + "'!"), c.missingWarnings)
            << c.name;
    }
}

TEST_F(IoTest, WorkingDirectoryNameIsUsedUnchanged)
{
    // Written relative to the working directory, which SetUp made work; the start directory has no
    // such file.
    std::ofstream("local.txt") << "here";
    const char *name = "local.txt";
    EXPECT_EQ(getFilePath(name), name);
}

TEST_F(IoTest, BackslashNameIsReturnedUnresolved)
{
    logCaptureStart();
    // The file isn't created, since the backslash alone is enough for the error.
    const char *name = "data\\logo.png";
    EXPECT_EQ(getFilePath(name), name);
    EXPECT_NE(logCaptureStop().find("ERROR: File path must not contains backslashes!"), std::string::npos);
}

TEST_F(IoTest, StartPath)
{
    // A program name without a directory gives an empty start path, not a failure.
    EXPECT_EQ(setStartPath("demoengine"), 0);
    EXPECT_STREQ(getStartPath(), "");
    EXPECT_EQ(setStartPath("/opt/show/demo"), 0);
    EXPECT_STREQ(getStartPath(), "/opt/show/");
#ifdef _WIN32
    // A program started from Explorer gets its full path with the platform's separators.
    EXPECT_EQ(setStartPath("C:\\show\\demo.exe"), 0);
    EXPECT_STREQ(getStartPath(), "C:/show/");
#endif
    // The directory part alone has PATH_SIZE characters, leaving no room for a slash and
    // terminator.
    std::string longPath(PATH_SIZE, 'a');
    longPath += "/demo";
    logCaptureStart();
    EXPECT_EQ(setStartPath(longPath.c_str()), -1);
    EXPECT_NE(logCaptureStop().find("ERROR: Executable directory"), std::string::npos);
}

// The result is 1 when the file's time differs from the stored one, which is then updated, 0 when
// it is the same, and -1 when the file is missing. Starting from 0 makes the first call report a
// change.
TEST_F(IoTest, FileIsModified)
{
    touch("data/effect.js");
    std::string path = start + "data/effect.js";
    int64_t stored = 0;
    EXPECT_EQ(fileIsModified(path.c_str(), &stored), 1);
    EXPECT_EQ(fileIsModified(path.c_str(), &stored), 0);
#ifdef _WIN32
    // The stored time is in nanoseconds, so the division gives seconds. utime sets whole seconds
    // only, hence the ten-second step.
    struct utimbuf later = {(time_t)(stored / 1000000000) + 10, (time_t)(stored / 1000000000) + 10};
    utime(path.c_str(), &later);
#else
    // A save within the same second is newer by its nanoseconds.
    struct timespec sameSecond[2] = {{(time_t)(stored / 1000000000), 100}, {(time_t)(stored / 1000000000), 100}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), sameSecond, 0), 0);
    // Stores the time with 100 ns as the baseline; the result doesn't matter here. The later step
    // to 200 ns stays within the same second, so a comparison in whole seconds would miss it.
    fileIsModified(path.c_str(), &stored);
    sameSecond[1].tv_nsec = sameSecond[0].tv_nsec = 200;
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), sameSecond, 0), 0);
#endif
    EXPECT_EQ(fileIsModified(path.c_str(), &stored), 1);
    EXPECT_EQ(fileIsModified(path.c_str(), &stored), 0);
    EXPECT_EQ(fileIsModified((start + "missing").c_str(), &stored), -1);
    // A missing file resets the stored time, so the file counts as changed once it is back.
    EXPECT_EQ(stored, 0);
}

// Anything but a regular file is refused with one line naming it and why, without waiting on it (a
// named pipe would block a plain open until a writer came); a missing file is left to the caller.
TEST_F(IoTest, OnlyRegularFilesAreOpened)
{
    touch("data/song.ogg", "OggS");
    fs::create_directories(start + "data/folder.ogg");
#ifndef _WIN32
    ASSERT_EQ(mkfifo((start + "data/pipe.ogg").c_str(), 0600), 0);
#endif
    const struct {
        const char *name;  // under the start path, or absolute
        // Null covers both the file that opens and the missing one, which fails without an error
        // line.
        const char *refusal;  // the reason logged, or null
        bool opens;
    } CASES[] = {
        {"data/song.ogg", nullptr, true},
        {"data/missing.ogg", nullptr, false},
        {"data/folder.ogg", "it is a directory, not a regular file", false},
#ifndef _WIN32
        {"data/pipe.ogg", "it is a named pipe, not a regular file", false},
        {"/dev/null", "it is a device, not a regular file", false},
#endif
    };
    for (const auto &c : CASES) {
        std::string path = c.name[0] == '/' ? c.name : start + c.name;
        logCaptureStart();
        // Both ways of opening run on the same path in one capture, so that the single error line
        // expected below covers the two of them.
        FILE *file = fileOpenForReading(path.c_str());
        unsigned length = 0;
        char *text = readResolvedFile(path.c_str(), &length);
        std::string log = logCaptureStop();
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        EXPECT_EQ(text != nullptr, c.opens) << c.name;
        std::string line = "ERROR: File '" + path + "' refused: " + (c.refusal ? c.refusal : "");
        // NOTE: the second refusal of the same file is counted by the log, not printed again.
        EXPECT_EQ(countOccurrences(log, "ERROR: "), c.refusal ? 1 : 0) << log;
        EXPECT_EQ(countOccurrences(log, line), c.refusal ? 1 : 0) << log;
        if (file) {
            fclose(file);
        }
        free(text);
    }
}

TEST_F(IoTest, ReadFile)
{
    touch("data/empty.txt", "");
    touch("data/text.txt", "two\nlines");
    // Starts at 99 to show that a failed read sets the length to 0 and doesn't leave it alone.
    unsigned length = 99;
    EXPECT_EQ(readFile("empty.txt", &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(readFile("missing.txt", &length), nullptr);
    // SetUp made js a folder under data, and a folder can't be read as a file.
    EXPECT_EQ(readFile("js", &length), nullptr);
    char *text = readFile("text.txt", &length);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "two\nlines");
    // Three letters, a newline and five letters; the terminator isn't counted.
    EXPECT_EQ(length, 9u);
    free(text);
}

TEST_F(IoTest, ReadFileGivesTheBytesAsTheyAreOnEveryPlatform)
{
    // Carriage returns stay and a Ctrl+Z byte does not end the file (spline files are binary).
    const std::string bytes("a\r\nb\x1a\r\nc", 8);
    touch("data/bytes.dat", bytes);
    unsigned length = 0;
    char *data = readFile("bytes.dat", &length);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, length), bytes);
    // The terminator lies just past the counted bytes, so the buffer also works as a C string.
    EXPECT_EQ(data[length], '\0');
    free(data);
}

TEST_F(IoTest, DataFolderTakesThePlaceOfDataBesideTheProgram)
{
    EXPECT_EQ(std::string(getDataPath()), start + "data/");
    fs::create_directories(start + "demos/first/js");
    touch("demos/first/logo.png");
    touch("demos/first/shader.fs");
    touch("demos/first/js/engine.js");
    // The working directory holds another demo's data/, which must not leak in.
    fs::create_directories(work + "/data/js");
    std::ofstream(work + "/data/js/engine.js") << "other";
    std::ofstream(work + "/logo.png") << "other";
    touch("data/absolute.png");
    ASSERT_EQ(setDataPath((start + "demos/first/").c_str()), 1);
    EXPECT_EQ(isDataPathGiven(), 1);
    EXPECT_EQ(std::string(getDataPath()), start + "demos/first/");
    std::string absolute = start + "data/absolute.png";
    struct Case {
        const char *name;
        std::string path;
        int missingWarnings;
    } cases[] = {
        {"logo.png", start + "demos/first/logo.png", 0},
        {"Logo.JPG", start + "demos/first/logo.png", 0},
        {"Shader.fs", start + "demos/first/shader.fs", 0},
        {"data/js/engine.js", start + "demos/first/js/engine.js", 0},
        {"data/missing.js", start + "demos/first/missing.js", 1},
        {"js/effect.js", start + "demos/js/effect.js", 1},
        {absolute.c_str(), absolute, 0},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        std::string path = getFilePath(c.name);
        std::string out = logCaptureStop();
        EXPECT_TRUE(samePathName(path, c.path)) << path << " for " << c.name;
        EXPECT_EQ(countOccurrences(out, "Couldn't find file '" + std::string(c.name) + "'!"), c.missingWarnings)
            << c.name;
    }
    clearDataPath();
    EXPECT_EQ(std::string(getFilePath("data/js/engine.js")), "data/js/engine.js") << "the working directory's again";
}

TEST_F(IoTest, DataFolderGivenRelativeIsMadeAbsolute)
{
    fs::create_directories(work + "/mine");
    ASSERT_EQ(setDataPath("mine"), 1);
    // The expected path is canonical because the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(std::string(getDataPath()), fs::canonical(work).generic_string() + "/mine/");
    ASSERT_EQ(setDataPath("/"), 1);
    // On Windows the root gets a drive letter, so the expected text is computed and not written
    // out.
    std::string root = fs::absolute("/").generic_string();
    EXPECT_EQ(std::string(getDataPath()), root);
    EXPECT_EQ(std::string(getFilePath("js/x.js")), root + "js/x.js") << "the root folder is its own parent";
}

TEST_F(IoTest, DataFolderThatIsNoFolderIsRefused)
{
    touch("data/file.txt");
    // An empty name, a path that doesn't exist and a regular file.
    const std::string refused[] = {"", start + "nowhere", start + "data/file.txt"};
    for (const std::string &folder : refused) {
        logCaptureStart();
        EXPECT_EQ(setDataPath(folder.c_str()), 0) << folder;
        std::string out = logCaptureStop();
        EXPECT_EQ(countOccurrences(out, "Demo folder '" + folder + "' refused"), 1) << out;
        // A refused folder must leave the engine as if none had been given.
        EXPECT_EQ(isDataPathGiven(), 0);
    }
}

}  // namespace
