/*
 * Runs a whole demo inside the test process, on files in a temporary tree. A test constructs the
 * object, writes its scripts and assets, calls start once the files are in place, and then draws
 * single frames with frameAt. The clock stays paused between frames, so what is drawn depends on
 * the time the test asks for and not on how fast it runs. The started flag tells the destructor
 * whether there is a script host and player to take down.
 */
#include "scriptedDemo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <utime.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "glContext.h"
#include "moduleReset.h"
#include "system/datatypes/memory.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/glState.h"
#include "system/graphics/texture.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/player/player.h"
#include "system/timer/timer.h"

namespace fs = std::filesystem;

ScriptedDemo::ScriptedDemo()
{
    resetEngineModules(1);
    root = tree.root();
    fs::create_directories(fs::path(root) / "data/js");
    fs::copy_file(fs::path(SOURCE_DIR) / "data/js/engine.js", fs::path(root) / "data/js/engine.js");
}

ScriptedDemo::~ScriptedDemo()
{
    // A test that never called start, or whose script host failed to start, has only the registry
    // to release.
    if (started) {
        glStateSettle();
        // Compared while the demo's window is still open and before the player is taken down.
        glTestExpectStateGivenBack();
        playerDeinit();
        jsDeinit();
    }
    // Comes after the player and script host are down; the tree member removes its files only
    // after this body ends.
    memoryDeinit();
}

void ScriptedDemo::write(const std::string &relative, const std::string &contents) const
{
    tree.write(relative, contents);
}

void ScriptedDemo::writeDemo(const std::string &settings, const std::string &timeline) const
{
    // The arguments are function bodies, not objects, so the settings text must hold statements.
    write("data/js/demo.js", "var Demo = {\n settings: function () {\n" + settings + "\n},\n timeline: function () {\n" +
                                 timeline + "\n}\n};\n");
}

std::string ScriptedDemo::path(const std::string &relative) const
{
    return (fs::path(root) / relative).generic_string();
}

void ScriptedDemo::start(int width, int height, const std::function<void()> &beforeInit)
{
    glTestOpen(width, height);
    openGlExtensionsInit();
    ASSERT_EQ(setStartPath(path("demoengine").c_str()), 0);
    // The constructor's reset turned tool mode off, so a test that wants its files watched turns
    // it on between construction and start. Watching is enabled before jsInit so that the scripts
    // loaded there are covered too.
    if (isToolMode()) {
        assetWatchSetEnabled(1);
    }
    ASSERT_EQ(jsInit(), 0);
    // Set before the callback and playerInit, so the destructor cleans up whatever happens in
    // them.
    started = true;
    if (beforeInit) {
        beforeInit();
    }
    playerInit();
    timerInit(-1);
    timerPause();
}

void ScriptedDemo::frameAt(float seconds)
{
    if (!timerIsPaused()) {
        timerPause();
    }
    timerSetTime(seconds);
    playerForceRedraw();
    playerRefresh();
}

void ScriptedDemo::touchLater(const std::string &relative, int seconds) const
{
    struct stat info;
    ASSERT_EQ(stat(path(relative).c_str(), &info), 0);
    // Counts from the file's present time, not from the clock, so calls add up: 2 and then 3
    // seconds move it by 5.
    struct utimbuf later = {info.st_mtime + seconds, info.st_mtime + seconds};
    ASSERT_EQ(utime(path(relative).c_str(), &later), 0);
}

void ScriptedDemo::setModified(const std::string &relative, int64_t seconds, long nanoseconds) const
{
#ifdef _WIN32
    constexpr uint64_t EPOCH_TICKS = 116444736000000000ull;  // 100 ns ticks from 1601 to 1970
    HANDLE file = CreateFileA(path(relative).c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // One second is 10,000,000 ticks, so 1 s and 500,000,000 ns give EPOCH_TICKS + 15,000,000.
    // Anything below 100 ns is dropped.
    uint64_t ticks = EPOCH_TICKS + (uint64_t)seconds * 10000000ull + (uint64_t)nanoseconds / 100;
    FILETIME time = {(DWORD)ticks, (DWORD)(ticks >> 32)};
    BOOL set = SetFileTime(file, nullptr, &time, &time);
    // Closed before the check, because a failing ASSERT returns from the function at once.
    CloseHandle(file);
    ASSERT_TRUE(set);
#else
    struct timespec times[2] = {{(time_t)seconds, nanoseconds}, {(time_t)seconds, nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, path(relative).c_str(), times, 0), 0);
#endif
}

void ScriptedDemo::watchFiles() const
{
    // NOTE: the first look sees the new version, the next one finds it unchanged and reloads it.
    assetWatchUpdate();
    assetWatchUpdate();
}
