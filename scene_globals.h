// Demo-wide settings that the settings script fills in, and the name of the built-in GLOBALS scene.
#pragma once

constexpr const char *GLOBALS_SCENE_NAME = "GLOBALS";  // the built-in scene and effect

// Keeps a copy of the music file name that start-up plays.
void setPlaylistMusic(const char *fileName);
// Returns the music file name, or null when none was set.
const char *getPlaylistMusic();
// Sets the demo length from a time string ("N/A": no end).
void setPlaylistLength(const char *time);
// Returns the demo length in seconds.
float getPlaylistLength();
// Forgets the music and the length (start-up values).
void sceneGlobalsReset();
