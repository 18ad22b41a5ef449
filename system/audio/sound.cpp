#include "system/audio/sound.h"

// NOTE: the music itself arrives with the playlist; until then only the mute flag is kept.
static struct {
    int muted;
} sound;

void soundMute(int flag)
{
    sound.muted = flag;
}

int soundIsMute()
{
    return sound.muted;
}

void soundInit() {}

void soundDeinit() {}

void soundClearPlaylist() {}

void soundAddSongToPlaylist(const char *, const char *, int) {}

void soundPlaySong(int) {}

void soundPause() {}

void soundSetPosition(float) {}
