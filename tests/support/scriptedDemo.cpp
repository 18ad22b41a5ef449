#include "scriptedDemo.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "glContext.h"
#include "moduleReset.h"
#include "system/datatypes/memory.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/texture.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/player/player.h"
#include "system/timer/timer.h"

namespace fs = std::filesystem;

ScriptedDemo::ScriptedDemo()
{
    resetEngineModules(1);
    char pattern[] = "/tmp/demoengine-script-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(fs::path(root) / "data/js");
    fs::copy_file(fs::path(SOURCE_DIR) / "data/js/engine.js", fs::path(root) / "data/js/engine.js");
}

ScriptedDemo::~ScriptedDemo()
{
    if (started) {
        textureFlushState();
        glTestExpectStateGivenBack();
        playerDeinit();
        jsDeinit();
    }
    memoryDeinit();
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

void ScriptedDemo::write(const std::string &relative, const std::string &contents) const
{
    fs::path file = fs::path(root) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << contents;
}

void ScriptedDemo::writeDemo(const std::string &settings, const std::string &timeline) const
{
    write("data/js/demo.js", "var Demo = {\n settings: function () {\n" + settings + "\n},\n timeline: function () {\n" +
                                 timeline + "\n}\n};\n");
}

std::string ScriptedDemo::path(const std::string &relative) const
{
    return (fs::path(root) / relative).generic_string();
}

void ScriptedDemo::start(int width, int height)
{
    glTestOpen(width, height);
    openGlExtensionsInit();
    ASSERT_EQ(setStartPath(path("demoengine").c_str()), 0);
    ASSERT_EQ(jsInit(), 0);
    started = true;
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
    struct utimbuf later = {info.st_mtime + seconds, info.st_mtime + seconds};
    ASSERT_EQ(utime(path(relative).c_str(), &later), 0);
}
