// The music's output: one loaded song played, paused and moved on the platform's audio. Linux and
// Windows play through SDL_mixer; the browser through Web Audio, which decodes a song in the
// background (musicOutputPending) and plays nothing until the page has had a click.
#pragma once

// Opens the audio device; 1, or 0 after one error line.
int musicOutputOpen();
// Halts every sound and closes the audio device.
void musicOutputClose();
// Loads the song of a file, replacing the loaded one only when it loads; 1, or 0 with the reason in
// musicOutputError (the loaded song, if any, stays).
int musicOutputLoad(const char *path);
// Halts and releases the loaded song.
void musicOutputFree();
// Starts decoding the song of a file in the background, where the platform decodes so (the browser);
// a later musicOutputLoad of the same file takes the decoded song. Nothing elsewhere.
void musicOutputPrefetch(const char *path);
// Returns 1 while a song is still being decoded in the background (the browser only).
int musicOutputPending();
// Plays the loaded song from its start.
void musicOutputPlay();
// Pauses the song.
void musicOutputPause();
// Resumes the paused song where it was.
void musicOutputResume();
// Moves the song to a position in seconds, playing or paused.
void musicOutputSeek(float seconds);
// Returns why the last load failed (never empty after a failure).
const char *musicOutputError();
