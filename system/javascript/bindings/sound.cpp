#include "system/javascript/bindings/sound.h"

#include "scene_globals.h"
#include "system/audio/sound.h"
#include "system/javascript/javascript.h"
#include "system/rocket/synceditor.h"

static duk_ret_t duk_setPlaylistMusic(duk_context *ctx)
{
    setPlaylistMusic(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_setPlaylistLength(duk_context *ctx)
{
    setPlaylistLength(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_soundLoadPlaylist(duk_context *ctx)
{
    soundLoadPlaylist(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_soundAddSongToPlaylist(duk_context *ctx)
{
    duk_idx_t count = duk_get_top(ctx);
    const char *file = jsRequireString(ctx, 0, __func__);
    const char *title = count >= 2 ? jsRequireString(ctx, 1, __func__) : "";
    int length = count >= 3 ? jsGetInt(ctx, 2) : 0;
    duk_push_int(ctx, soundAddSongToPlaylist(file, title, length));
    return 1;
}

static duk_ret_t duk_soundLoadSong(duk_context *ctx)
{
    soundLoadSong(jsGetInt(ctx, 0));
    return 0;
}

static duk_ret_t duk_soundGetSongCurrentPlayTime(duk_context *ctx)
{
    duk_push_number(ctx, soundGetSongCurrentPlayTime());
    return 1;
}

static duk_ret_t duk_soundPlaySong(duk_context *ctx)
{
    soundPlaySong(jsGetInt(ctx, 0));
    return 0;
}

static duk_ret_t duk_soundPause(duk_context *)
{
    soundPause();
    return 0;
}

static duk_ret_t duk_soundStop(duk_context *)
{
    soundStop();
    return 0;
}

static duk_ret_t duk_soundMute(duk_context *ctx)
{
    soundMute(jsGetInt(ctx, 0));
    return 0;
}

static duk_ret_t duk_soundIsMute(duk_context *ctx)
{
    duk_push_int(ctx, soundIsMute());
    return 1;
}

static duk_ret_t duk_soundPreviousTrack(duk_context *)
{
    soundPreviousTrack();
    return 0;
}

static duk_ret_t duk_soundNextTrack(duk_context *)
{
    soundNextTrack();
    return 0;
}

static duk_ret_t duk_soundGetPlaylistSize(duk_context *ctx)
{
    duk_push_int(ctx, soundGetPlaylistSize());
    return 1;
}

static duk_ret_t duk_soundGetCurrentSong(duk_context *ctx)
{
    duk_push_int(ctx, soundGetCurrentSong());
    return 1;
}

static duk_ret_t duk_soundGetSongLength(duk_context *ctx)
{
    duk_push_int(ctx, soundGetSongLength(jsGetInt(ctx, 0)));
    return 1;
}

static duk_ret_t duk_soundGetSongFilename(duk_context *ctx)
{
    duk_push_string(ctx, soundGetSongFilename(jsGetInt(ctx, 0)));
    return 1;
}

static duk_ret_t duk_soundGetSongName(duk_context *ctx)
{
    duk_push_string(ctx, soundGetSongName(jsGetInt(ctx, 0)));
    return 1;
}

static duk_ret_t duk_soundGetTrackNumber(duk_context *ctx)
{
    duk_push_int(ctx, soundGetTrackNumber(jsGetInt(ctx, 0)));
    return 1;
}

static duk_ret_t duk_soundIsPlaying(duk_context *ctx)
{
    duk_push_int(ctx, soundIsPlaying());
    return 1;
}

static duk_ret_t duk_soundClearPlaylist(duk_context *)
{
    soundClearPlaylist();
    return 0;
}

static duk_ret_t duk_soundSetPosition(duk_context *ctx)
{
    soundSetPosition((float)jsGetNumber(ctx, 0));
    return 0;
}

static const JsFunction SOUND_FUNCTIONS[] = {
    {"setPlaylistMusic", duk_setPlaylistMusic, 1, 0,
     "path: string",
     "nothing",
     "Sets the music file (under data/, e.g. .ogg) that start-up plays; call it in the settings.",
     "A non-string path raises a script error (the caption shows JS ERROR)."},
    {"setPlaylistLength", duk_setPlaylistLength, 1, 0,
     "time: time string",
     "nothing",
     "Sets the demo's length; \"N/A\" means no end.",
     "A non-string time raises a script error (the caption shows JS ERROR). A malformed time reads as -2 (logged in verbose mode only), which ends the demo at once."},
    {"soundLoadPlaylist", duk_soundLoadPlaylist, 1, 0,
     "path: string",
     "nothing",
     "Replaces the playlist with the songs of a playlist file.",
     "A non-string path raises a script error (the caption shows JS ERROR). A missing file or bad line logs a line."},
    {"soundAddSongToPlaylist", duk_soundAddSongToPlaylist, DUK_VARARGS, 0,
     "path: string, title?: string, length?: integer seconds",
     "integer: the song's index, or -1 when refused",
     "Appends a song to the playlist.",
     "A non-string path or given title raises a script error (the caption shows JS ERROR). A non-number length reads as 0 (unknown)."},
    {"soundLoadSong", duk_soundLoadSong, 1, 0,
     "index: integer",
     "nothing",
     "Does nothing: songs load when they play.",
     "Any argument is accepted."},
    {"soundGetSongCurrentPlayTime", duk_soundGetSongCurrentPlayTime, 0, 0,
     "none",
     "number (seconds)",
     "How long the current song has played.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundPlaySong", duk_soundPlaySong, 1, 0,
     "index: integer",
     "nothing",
     "Plays the song at index (taken modulo the playlist size).",
     "A non-number index reads as 0."},
    {"soundPause", duk_soundPause, 0, 0,
     "none",
     "nothing",
     "Toggles the music between paused and playing.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundStop", duk_soundStop, 0, 0,
     "none",
     "nothing",
     "Pauses a playing song at its start; a paused song stops.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundMute", duk_soundMute, 1, 0,
     "flag: integer (1 mute, 0 sound)",
     "nothing",
     "Sets the mute flag (--muteSound wins over it).",
     "A non-number flag reads as 0."},
    {"soundIsMute", duk_soundIsMute, 0, 0,
     "none",
     "integer: 1 when muted",
     "The mute flag.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundPreviousTrack", duk_soundPreviousTrack, 0, 0,
     "none",
     "nothing",
     "Selects the previous song, wrapping; plays it when music plays.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundNextTrack", duk_soundNextTrack, 0, 0,
     "none",
     "nothing",
     "Selects the next song, wrapping; plays it when music plays.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundGetPlaylistSize", duk_soundGetPlaylistSize, 0, 0,
     "none",
     "integer",
     "The number of songs in the playlist.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundGetCurrentSong", duk_soundGetCurrentSong, 0, 0,
     "none",
     "integer",
     "The index of the current song.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundGetSongLength", duk_soundGetSongLength, 1, 0,
     "index: integer",
     "integer (seconds)",
     "A song's length.",
     "A non-number index reads as 0; an index outside the playlist gives 0."},
    {"soundGetSongFilename", duk_soundGetSongFilename, 1, 0,
     "index: integer",
     "string",
     "A song's resolved file path.",
     "A non-number index reads as 0; an index outside the playlist gives \"\"."},
    {"soundGetSongName", duk_soundGetSongName, 1, 0,
     "index: integer",
     "string",
     "A song's title.",
     "A non-number index reads as 0; an index outside the playlist gives \"\"."},
    {"soundGetTrackNumber", duk_soundGetTrackNumber, 1, 0,
     "index: integer",
     "integer: index + 1",
     "The track number of a song.",
     "A non-number index reads as 0."},
    {"soundIsPlaying", duk_soundIsPlaying, 0, 0,
     "none",
     "integer: 1 while a song plays (not paused)",
     "Whether music plays.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundClearPlaylist", duk_soundClearPlaylist, 0, 0,
     "none",
     "nothing",
     "Empties the playlist.",
     "Takes no arguments; extra arguments are ignored."},
    {"soundSetPosition", duk_soundSetPosition, 1, 0,
     "seconds: number",
     "nothing",
     "Moves the music to a position, playing or paused.",
     "A missing or non-number position reads as NaN and is passed on."},
};

void bindingsSoundRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, SOUND_FUNCTIONS);
}

static duk_ret_t duk_syncEditorSetRowsPerBeat(duk_context *ctx)
{
    syncEditorSetRowsPerBeat(jsGetInt(ctx, 0));
    return 0;
}

static duk_ret_t duk_syncEditorGetRowsPerBeat(duk_context *ctx)
{
    duk_push_int(ctx, syncEditorGetRowsPerBeat());
    return 1;
}

static duk_ret_t duk_syncEditorGetTrack(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    sync_track *track = syncEditorGetTrack(name);
    duk_push_object(ctx);
    jsPutHandle(ctx, track ? track->handle : 0);
    duk_push_string(ctx, name);
    duk_put_prop_string(ctx, -2, "name");
    return 1;
}

static duk_ret_t duk_syncEditorGetTrackCurrentValue(duk_context *ctx)
{
    const sync_track *track = jsCheckObject<sync_track>(ctx, 0, KIND_SYNC_TRACK, __func__);
    duk_push_number(ctx, track ? syncEditorGetTrackCurrentValue(track) : 0.0);
    return 1;
}

static const JsFunction SYNC_FUNCTIONS[] = {
    {"syncEditorSetRowsPerBeat", duk_syncEditorSetRowsPerBeat, 1, 0,
     "rows: integer",
     "nothing",
     "Sets the sync tracks' rows per beat; call it in the settings.",
     "A value below 1 (a non-number reads as 0) logs a line and the call is ignored."},
    {"syncEditorGetRowsPerBeat", duk_syncEditorGetRowsPerBeat, 0, 0,
     "none",
     "integer",
     "The sync tracks' rows per beat.",
     "Takes no arguments; extra arguments are ignored."},
    {"syncEditorGetTrack", duk_syncEditorGetTrack, 1, 0,
     "name: string",
     "object {ptr, name}",
     "Returns the sync track of that name, created and loaded (data/sync/sync_<name>.track) on first use.",
     "A non-string name raises a script error (the caption shows JS ERROR)."},
    {"syncEditorGetTrackCurrentValue", duk_syncEditorGetTrackCurrentValue, 1, 0,
     "track: the ptr of a syncEditorGetTrack object",
     "number",
     "The track's value at the current row.",
     "A missing, released or wrong kind of sync track at argument 1 logs one refusal line and the call is ignored. The result is then 0."},
};

void bindingsSyncRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, SYNC_FUNCTIONS);
}
