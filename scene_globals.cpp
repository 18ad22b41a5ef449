#include "scene_globals.h"

#include <string>

#include "system/graphics/shader/shader.h"
#include "system/player/player.h"
#include "system/timer/timer.h"

static struct {
    // NOTE: held by value: a script outside the settings can set it, and a rebuild frees the registry's
    // blocks while the name must stay for the next load.
    std::string playlistMusic;
    int musicSet = 0;        // a name was set
    float playlistLength = 0;  // seconds
} globals;

void setPlaylistMusic(const char *fileName)
{
    if (!fileName) {
        return;
    }
    globals.playlistMusic = fileName;
    globals.musicSet = 1;
}

const char *getPlaylistMusic()
{
    return globals.musicSet ? globals.playlistMusic.c_str() : nullptr;
}

void setPlaylistLength(const char *time)
{
    globals.playlistLength = convertTimeToSeconds(time);
}

float getPlaylistLength()
{
    return globals.playlistLength;
}

void sceneGlobalsReset()
{
    globals.playlistMusic.clear();
    globals.musicSet = 0;
    globals.playlistLength = 0;
}

// The GLOBALS effect builds the shader programs the scripts declared.
static void globalsInit()
{
    initShaders();
}

// The GLOBALS effect draws nothing.
static void globalsRun(PlayerScene *) {}

// The GLOBALS effect releases the shader programs.
static void globalsDeinit()
{
    deinitShaders();
}

void addGlobalsScene()
{
    addPlayerEffect(GLOBALS_SCENE_NAME, "scene_globals", globalsInit, globalsRun, globalsDeinit);
    addPlayerScene(nullptr, GLOBALS_SCENE_NAME, GLOBALS_SCENE_NAME, "0:00", "#999:00");
}
