// Music: a playlist of songs played one at a time through the platform's music output
// (system/audio/musicOutput.h), paused, resumed and moved together with the demo clock.
#pragma once

constexpr int MAX_PLAYLIST_SONGS = 256;        // songs in the playlist
constexpr int PLAYLIST_LINE_SIZE = 4096;       // bytes of a playlist file line, terminator included
constexpr int PLAYLIST_PATH_SIZE = 4096;       // bytes of a song path from a playlist, terminator included
constexpr int SOUND_CHUNK_SIZE = 4096;         // bytes of the audio device's buffer
constexpr float SONG_END_MARGIN_SECONDS = 0.4f;  // played past a song's length before the next one

// Sets the mute flag: start-up plays no music and shutdown leaves the audio alone.
void soundMute(int flag);
// Mutes the sound for the whole run (the command line's choice), whatever scripts ask later.
void soundForceMute();
// Returns the mute flag.
int soundIsMute();
// Opens the audio device once; a device that fails is not tried again.
void soundInit();
// Stops the music, empties the playlist, closes the audio device and resets the module.
void soundDeinit();

// Appends a song (file resolved under data/, title, length in seconds); its index, or -1 when refused.
int soundAddSongToPlaylist(const char *filename, const char *title, int length);
// Replaces the playlist with the songs of a playlist file.
void soundLoadPlaylist(const char *filename);
// Empties the playlist.
void soundClearPlaylist();
// Does nothing: songs load when they play.
void soundLoadSong(int index);
// Returns the number of songs.
int soundGetPlaylistSize();
// Returns the index of the current song.
int soundGetCurrentSong();
// Returns a song's length in seconds (0 for an index outside the playlist).
int soundGetSongLength(int index);
// Returns a song's resolved file path ("" for an index outside the playlist).
const char *soundGetSongFilename(int index);
// Returns a song's title ("" for an index outside the playlist).
const char *soundGetSongName(int index);
// Returns the track number of a song: its index plus 1.
int soundGetTrackNumber(int index);
// Returns 1 while a song plays (not paused).
int soundIsPlaying();
// Returns how long the current song has played, in seconds.
float soundGetSongCurrentPlayTime();

// Plays the song at index (taken modulo the playlist size).
void soundPlaySong(int index);
// Toggles the music between paused and playing.
void soundPause();
// Pauses a playing song at its start; a paused song stops.
void soundStop();
// Moves the music to a position in seconds, playing or paused.
void soundSetPosition(float seconds);
// Selects the next song, wrapping; plays it when music plays.
void soundNextTrack();
// Selects the previous song, wrapping; plays it when music plays.
void soundPreviousTrack();
// Once per frame: the current song's play time, and the next song once one of known length is over.
void soundUpdate();
// Tracker module order: not supported; -1.
int sound_getOrder();
// Tracker module row: not supported; -1.
int sound_getRow();
