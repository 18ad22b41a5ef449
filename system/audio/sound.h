// Music: the playlist played through SDL_mixer, following the demo clock.
#pragma once

// Sets the mute flag: no music is started or shut down.
void soundMute(int flag);
// Returns the mute flag.
int soundIsMute();
// Opens the audio device once.
void soundInit();
// Stops the music, empties the playlist and closes the audio.
void soundDeinit();
// Empties the playlist.
void soundClearPlaylist();
// Appends a song (file, title, length in seconds) to the playlist.
void soundAddSongToPlaylist(const char *filename, const char *title, int length);
// Plays the song at index.
void soundPlaySong(int index);
// Toggles the music between paused and playing.
void soundPause();
// Moves the music to a position in seconds.
void soundSetPosition(float seconds);
