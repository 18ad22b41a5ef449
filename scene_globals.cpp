#include "scene_globals.h"

#include <string>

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
