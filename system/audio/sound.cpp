/*
 * Keeps a playlist and plays its songs one at a time in step with the demo clock. A playlist file
 * is parsed line by line into entries, and playing one hands its path to the music output, which
 * loads and sounds it. The functions share one static state. The play position is never asked of
 * the output: it is the demo time minus songStartTime, so starting, moving and resuming a song all
 * set that start time anew. soundUpdate has to be called regularly for the play time to advance
 * and the next song to follow.
 */
#include "system/audio/sound.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/audio/analysis.h"
#include "system/audio/musicDecode.h"
#include "system/audio/musicOutput.h"
#include "system/debug/debug.h"
#include "system/io/assetWatch.h"
#include "system/io/fileSystem.h"
#include "system/io/io.h"
#include "system/timer/timer.h"

// One song of the playlist.
struct PlaylistEntry {
    int length;      // seconds
    char *title;     // own copy
    char *filename;  // own copy of the resolved path
};

// playing and musicPaused are never both 1. currentSong can lie past the end of the playlist,
// since soundClearPlaylist leaves it alone, so it is checked against songCount before it indexes
// playlist.
struct SoundState {
    PlaylistEntry playlist[MAX_PLAYLIST_SONGS] = {};
    int songCount = 0;
    int currentSong = 0;
    int playing = 0;      // a song plays
    int musicPaused = 0;  // a song is paused by soundPause
    int audioOpen = 0;    // the device is open, or its opening failed
    int muted = 0;
    int muteForced = 0;   // the command line muted the sound; scripts cannot unmute it
    float songStartTime = 0;    // demo time at which the current song's start would have played
    float currentPlayTime = 0;  // seconds the current song has played
};

static SoundState sound;

void soundMute(int flag)
{
    if (!flag && sound.muteForced) {
        debugLog(LOG_INFO, "Sound stays muted: --muteSound was given");
        return;
    }
    sound.muted = flag;
}

// Locks the mute on: soundMute(0) is refused from here until soundDeinit resets the state.
void soundForceMute()
{
    sound.muteForced = 1;
    sound.muted = 1;
}

int soundIsMute()
{
    return sound.muted;
}

void soundInit()
{
    if (sound.audioOpen) {
        return;
    }
    // Set before the opening and whatever its result, so that a device that fails is not tried
    // again on each call; soundPlaySong clears it when it wants the device reopened.
    sound.audioOpen = 1;
    musicOutputOpen();
}

void soundDeinit()
{
    // The file watch goes first, so that no reload can reach a closed output. The song is released
    // before the device closes, and the playlist is freed before the reset below, which would
    // otherwise lose the only pointers to its strings.
    assetWatchForget(&sound);
    musicOutputFree();
    musicOutputClose();
    soundClearPlaylist();
    // Everything back to its start-up value, the command line's mute included.
    sound = {};
}

// Returns the new song's index, or -1 when nothing was added. A null title is stored as an empty
// string, so that the getters and log lines have text to use.
int soundAddSongToPlaylist(const char *filename, const char *title, int length)
{
    if (!filename) {
        debugLog(LOG_WARNING, "No music file given; nothing added to the playlist.");
        return -1;
    }
    if (sound.songCount >= MAX_PLAYLIST_SONGS) {
        debugLog(LOG_ERROR, "Playlist is full (%d songs); song '%s' not added.", MAX_PLAYLIST_SONGS, filename);
        return -1;
    }
    const char *path = getFilePath(filename);
    PlaylistEntry *entry = &sound.playlist[sound.songCount];
    entry->filename = strdup(path);
    entry->title = strdup(title ? title : "");
    engineAssert(entry->filename && entry->title);
    entry->length = length;
    debugLog(LOG_PLAIN, "%02d: filename:'%s', title:'%s', length:'%u'", sound.songCount, entry->filename,
             entry->title, (unsigned)entry->length);
    return sound.songCount++;
}

// Frees the entries' strings, so pointers got from soundGetSongFilename or soundGetSongName are
// dead afterwards. A song that is playing goes on, as neither the output nor the playing flag is
// touched.
void soundClearPlaylist()
{
    for (int i = 0; i < sound.songCount; i++) {
        free(sound.playlist[i].title);
        free(sound.playlist[i].filename);
        sound.playlist[i] = {};
    }
    sound.songCount = 0;
}

// A song being read from a playlist file: its three keys come in any order.
struct PendingSong {
    char file[PLAYLIST_PATH_SIZE];
    char title[PLAYLIST_LINE_SIZE];
    int length;
};

// A playlist file being read.
struct PlaylistReader {
    const char *path;                  // resolved path, for the log
    char directory[PLAYLIST_PATH_SIZE];  // the songs' directory, with its separator
    int lineNumber;
    PendingSong song;
};

// Applies one line "KeyN=value" to the pending song and adds the song once it is whole.
static void readPlaylistLine(PlaylistReader *reader, const char *line)
{
    const char *equals = strchr(line, '=');
    if (!equals) {
        return;
    }
    // Both buffers are as large as the longest line the reader passes on, so the copies below need
    // no bounds check. Digits are dropped from the key and further '=' from the value:
    // "File12=a=b.ogg" gives "File" and "ab.ogg".
    char key[PLAYLIST_LINE_SIZE], value[PLAYLIST_LINE_SIZE];
    size_t keyLength = 0, valueLength = 0;
    for (const char *c = line; c < equals; c++) {
        if (*c < '0' || *c > '9') {
            key[keyLength++] = *c;
        }
    }
    for (const char *c = equals + 1; *c; c++) {
        if (*c != '=') {
            value[valueLength++] = *c;
        }
    }
    key[keyLength] = value[valueLength] = '\0';
    PendingSong *song = &reader->song;
    if (strcmp(key, "File") == 0) {
        // Built in a local buffer first, so that a path too long never leaves a cut-off name in
        // the pending song.
        char file[PLAYLIST_PATH_SIZE];
        if (snprintf(file, sizeof(file), "%s%s", reader->directory, value) >= (int)sizeof(file)) {
            debugLog(LOG_ERROR, "Playlist '%s' line %d: song path longer than %d characters; line skipped.",
                     reader->path, reader->lineNumber, PLAYLIST_PATH_SIZE - 1);
            return;
        }
        memcpy(song->file, file, sizeof(file));
    } else if (strcmp(key, "Title") == 0) {
        snprintf(song->title, sizeof(song->title), "%s", value);
    } else if (strcmp(key, "Length") == 0) {
        song->length = (int)strtol(value, nullptr, 10);
    }
    // The song numbers are gone by now, so a song is whole once all three values are set,
    // whichever lines they came from. A length of 0, or one that is not a number, keeps the song
    // pending, and the next song's lines overwrite it; a negative length is accepted.
    if (song->length != 0 && song->file[0] && song->title[0]) {
        soundAddSongToPlaylist(song->file, song->title, song->length);
        *song = {};
    }
}

// Reads the lines of an open playlist file; stops at the end or at a byte that is not 7-bit text.
static void readPlaylistLines(PlaylistReader *reader, FILE *file)
{
    char line[PLAYLIST_LINE_SIZE];
    size_t used = 0;
    int overlong = 0;
    reader->lineNumber = 1;
    for (;;) {
        int byte = fgetc(file);
        // The end of the file ends a line too, so a last line without a line break still counts.
        // In "\r\n" the '\r' applies the line and the '\n' then ends an empty one, which is
        // skipped; only '\n' raises the line number, so the pair counts once.
        if (byte == EOF || byte == '\n' || byte == '\r') {
            line[used] = '\0';
            if (overlong) {
                debugLog(LOG_ERROR, "Playlist '%s' line %d is longer than %d characters; line skipped.",
                         reader->path, reader->lineNumber, PLAYLIST_LINE_SIZE - 1);
            } else if (used > 0) {
                readPlaylistLine(reader, line);
            }
            if (byte == EOF) {
                return;
            }
            reader->lineNumber += byte == '\n';
            used = 0;
            overlong = 0;
        } else if (byte == 0 || byte >= 0x80) {
            debugLog(LOG_ERROR, "Playlist '%s' line %d: byte 0x%02x is not 7-bit text; reading stopped.",
                     reader->path, reader->lineNumber, (unsigned)byte);
            // Songs added before this byte stay in the playlist.
            return;
        } else if (used + 1 < sizeof(line)) {
            line[used++] = (char)byte;
        } else {
            overlong = 1;
        }
    }
}

// Replaces the playlist. The old one is cleared before anything is checked, so a missing or
// refused file leaves it empty.
void soundLoadPlaylist(const char *filename)
{
    soundClearPlaylist();
    const char *path = getFilePath(filename);
    if (!path) {
        debugLog(LOG_ERROR, "Playlist file name missing.");
        return;
    }
    PlaylistReader reader = {};
    reader.path = path;
    const char *separator = strrchr(path, '/');
    const char *backslash = strrchr(path, '\\');
    // The later of the two kinds of separator ends the directory: "data/list.pls" gives "data/", 5
    // characters. With neither, the directory is empty and the song names are used as they stand.
    if (!separator || (backslash && backslash > separator)) {
        separator = backslash;
    }
    size_t directoryLength = separator ? (size_t)(separator - path) + 1 : 0;
    if (directoryLength >= sizeof(reader.directory)) {
        debugLog(LOG_ERROR, "Playlist '%s': directory longer than %d characters.", path, PLAYLIST_PATH_SIZE - 1);
        return;
    }
    memcpy(reader.directory, path, directoryLength);
    reader.directory[directoryLength] = '\0';
    const char *refusal = nullptr;
    FILE *file = fileOpenRegular(path, &refusal);
    if (refusal) {
        debugLog(LOG_ERROR, "Playlist '%s' refused: %s", path, refusal);
        return;
    }
    if (!file) {
        debugLog(LOG_WARNING, "Playlist not found! filename:'%s'", path);
        return;
    }
    readPlaylistLines(&reader, file);
    fclose(file);
}

int soundGetPlaylistSize()
{
    return sound.songCount;
}

int soundGetCurrentSong()
{
    return sound.currentSong;
}

// The entry at index, or null (logged) when the playlist has none there.
static const PlaylistEntry *entryAt(int index)
{
    if (index < 0 || index >= sound.songCount) {
        debugLog(LOG_ERROR, "Song %d asked for; the playlist has %d songs.", index, sound.songCount);
        return nullptr;
    }
    return &sound.playlist[index];
}

// Does nothing: soundPlaySong loads a song when it plays it.
void soundLoadSong(int) {}

int soundGetSongLength(int index)
{
    const PlaylistEntry *entry = entryAt(index);
    return entry ? entry->length : 0;
}

const char *soundGetSongFilename(int index)
{
    const PlaylistEntry *entry = entryAt(index);
    return entry ? entry->filename : "";
}

const char *soundGetSongName(int index)
{
    const PlaylistEntry *entry = entryAt(index);
    return entry ? entry->title : "";
}

// Numbers tracks from 1; the largest int stays as it is, since adding 1 would overflow.
int soundGetTrackNumber(int index)
{
    return index < INT_MAX ? index + 1 : INT_MAX;
}

int soundIsPlaying()
{
    return sound.playing;
}

float soundGetSongCurrentPlayTime()
{
    return sound.currentPlayTime;
}

// Returns 1 when the playlist has songs; otherwise logs that the action is refused.
static int playlistHasSongs(const char *action)
{
    if (sound.songCount > 0) {
        return 1;
    }
    debugLog(LOG_WARNING, "Playlist is empty; %s refused.", action);
    return 0;
}

// Loads the current song's changed file again and plays it from the demo time, paused when the
// music was paused (tool mode); 1, or 0 after one error line (the last good music plays on).
static int reloadMusic(void *, const char *path)
{
    // A paused song counts as current too. The bounds check comes before the filename is read,
    // because the playlist may have been cleared while the song played.
    int current = sound.currentSong < sound.songCount && (sound.playing || sound.musicPaused);
    if (!current || strcmp(sound.playlist[sound.currentSong].filename, path) != 0) {
        return 0;  // the playlist moved on to another song
    }
    unsigned errors = debugErrorCount();
    if (!musicOutputLoad(path)) {
        assetReloadRefused(errors, "Music '%s' changed but cannot be loaded (%s): the last good music plays on",
                           path, musicOutputError());
        return 0;
    }
    // The order matters: SDL_mixer can only move music that has been started, so the song plays,
    // moves, and is paused last. With a start at 10 s and a demo time of 12.5 s it goes to 2.5 s;
    // a demo time before the start gives 0.
    musicOutputPlay();
    float position = timerGetTime() - sound.songStartTime;
    position = position > 0 ? position : 0;
    musicOutputSeek(position);
    if (sound.musicPaused) {
        musicOutputPause();
    }
    debugLog(LOG_PLAIN, "Reloaded music '%s' at %.2f s", path, (double)position);
    analysisFollow(path);
    return 1;
}

void soundPlaySong(int index)
{
    if (!playlistHasSongs("play")) {
        return;
    }
    // Wraps any index into the playlist, negative ones included, where % alone would stay
    // negative: with 3 songs, -1 gives (-1 + 3) % 3 = 2, and 7 gives 1.
    int i = (index % sound.songCount + sound.songCount) % sound.songCount;
    PlaylistEntry *entry = &sound.playlist[i];
    debugLog(LOG_PLAIN, "Playing: %02d: filename:'%s', title:'%s', length:'%d'", i, entry->filename, entry->title,
             entry->length);
    // A playing song is stopped and the device closed, so that soundInit below opens it afresh;
    // from a paused or stopped state the open device is kept.
    if (sound.playing) {
        soundStop();
        musicOutputFree();
        musicOutputClose();
        sound.audioOpen = 0;
    }
    // Needed when nothing was playing: a failed load keeps the output's loaded song, so the old
    // one would otherwise remain there under the new entry. musicPaused is cleared because
    // soundStop leaves it set after stopping a playing song.
    musicOutputFree();
    sound.musicPaused = 0;
    soundInit();
    sound.currentSong = i;
    sound.playing = 1;
    // After a failed load playing stays 1: the play time runs on, the playlist still advances, and
    // the watch added below can bring the music in once the file changes.
    if (!musicOutputLoad(entry->filename)) {
        debugLog(LOG_ERROR, "Could not load music '%s': %s", entry->filename, musicOutputError());
    } else {
        musicOutputPlay();
    }
    assetWatchAdd(&sound, entry->filename, reloadMusic);
    // The start is read after the load, so that time spent loading does not count as played.
    timerUpdate();
    sound.songStartTime = timerGetTime();
    sound.currentPlayTime = 0.0f;
}

// A toggle. Pausing keeps the play time, and resuming moves the start by the length of the pause:
// started at 10 s and paused at 14 s, 4 s are kept; resumed at 20 s, the start becomes 16 s and
// the play time goes on from 4 s.
void soundPause()
{
    if (sound.playing) {
        sound.currentPlayTime = timerGetTime() - sound.songStartTime;
        sound.playing = 0;
        sound.musicPaused = 1;
        musicOutputPause();
    } else if (sound.musicPaused) {
        sound.musicPaused = 0;
        sound.playing = 1;
        sound.songStartTime = timerGetTime() - sound.currentPlayTime;
        musicOutputResume();
    } else {
        debugLog(LOG_PLAIN, "Nothing playing. Sound is not paused.");
    }
}

void soundStop()
{
    // With musicPaused cleared, soundPause can only pause here, never resume. A song that was
    // playing ends up paused at its start, so the next soundPause plays it from 0.
    sound.musicPaused = 0;
    soundPause();
    sound.currentPlayTime = 0.0f;
    sound.songStartTime = timerGetTime();
    musicOutputSeek(0.0f);
}

// Works while paused as well, since resuming derives the start from currentPlayTime. Moving to 30
// s at a demo time of 50 s puts the start at 20 s. The song's length is not checked.
void soundSetPosition(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        debugLog(LOG_ERROR, "Music position %f seconds refused: not a time in the song.", (double)seconds);
        return;
    }
    musicOutputSeek(seconds);
    sound.currentPlayTime = seconds;
    sound.songStartTime = timerGetTime() - seconds;
}

void soundNextTrack()
{
    if (!playlistHasSongs("next song")) {
        return;
    }
    // Wraps from the last song to the first, so a playlist of one song repeats it. Unless a song
    // is playing, only the selection changes.
    sound.currentSong = (sound.currentSong + 1) % sound.songCount;
    if (sound.playing) {
        soundPlaySong(sound.currentSong);
    }
}

void soundPreviousTrack()
{
    if (!playlistHasSongs("previous song")) {
        return;
    }
    sound.currentSong = sound.currentSong <= 0 ? sound.songCount - 1 : sound.currentSong - 1;
    if (sound.playing) {
        soundPlaySong(sound.currentSong);
    }
}

void soundUpdate()
{
    if (!sound.playing) {
        return;
    }
    sound.currentPlayTime = timerGetTime() - sound.songStartTime;
    if (sound.currentSong >= sound.songCount) {
        return;
    }
    int length = sound.playlist[sound.currentSong].length;
    // A length of 0 or less never ends the song here. The margin lets a song run a little past its
    // listed length before the next one cuts in.
    if (length > 0 && sound.currentPlayTime > (float)length + SONG_END_MARGIN_SECONDS) {
        soundNextTrack();
    }
}

int sound_getOrder()
{
    debugLog(LOG_ERROR, "Not supported with SDL_Mixer");
    return -1;
}

int sound_getRow()
{
    debugLog(LOG_ERROR, "Not supported with SDL_Mixer");
    return -1;
}
