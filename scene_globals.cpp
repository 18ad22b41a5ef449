#include "scene_globals.h"

#include <cstdio>
#include <cstring>

#include "system/datatypes/memory.h"
#include "system/timer/timer.h"

static struct {
    const char *playlistMusic;  // general block of the registry
    float playlistLength;       // seconds
} globals;

void setPlaylistMusic(const char *fileName)
{
    if (!fileName) {
        return;
    }
    size_t size = strlen(fileName) + 1;
    char *copy = (char *)memoryAllocateGeneral(nullptr, size, nullptr);
    snprintf(copy, size, "%s", fileName);
    globals.playlistMusic = copy;
}

const char *getPlaylistMusic()
{
    return globals.playlistMusic;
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
    globals.playlistMusic = nullptr;
    globals.playlistLength = 0;
}
