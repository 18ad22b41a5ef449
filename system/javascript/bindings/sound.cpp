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
    {"setPlaylistMusic", duk_setPlaylistMusic, 1},
    {"setPlaylistLength", duk_setPlaylistLength, 1},
    {"soundLoadPlaylist", duk_soundLoadPlaylist, 1},
    {"soundAddSongToPlaylist", duk_soundAddSongToPlaylist, DUK_VARARGS},
    {"soundLoadSong", duk_soundLoadSong, 1},
    {"soundGetSongCurrentPlayTime", duk_soundGetSongCurrentPlayTime, 0},
    {"soundPlaySong", duk_soundPlaySong, 1},
    {"soundPause", duk_soundPause, 0},
    {"soundStop", duk_soundStop, 0},
    {"soundMute", duk_soundMute, 1},
    {"soundIsMute", duk_soundIsMute, 0},
    {"soundPreviousTrack", duk_soundPreviousTrack, 0},
    {"soundNextTrack", duk_soundNextTrack, 0},
    {"soundGetPlaylistSize", duk_soundGetPlaylistSize, 0},
    {"soundGetCurrentSong", duk_soundGetCurrentSong, 0},
    {"soundGetSongLength", duk_soundGetSongLength, 1},
    {"soundGetSongFilename", duk_soundGetSongFilename, 1},
    {"soundGetSongName", duk_soundGetSongName, 1},
    {"soundGetTrackNumber", duk_soundGetTrackNumber, 1},
    {"soundIsPlaying", duk_soundIsPlaying, 0},
    {"soundClearPlaylist", duk_soundClearPlaylist, 0},
    {"soundSetPosition", duk_soundSetPosition, 1},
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
    const sync_track *track = jsCheckObject<sync_track>(ctx, 0, HANDLE_KIND_SYNC_TRACK, __func__);
    duk_push_number(ctx, track ? syncEditorGetTrackCurrentValue(track) : 0.0);
    return 1;
}

static const JsFunction SYNC_FUNCTIONS[] = {
    {"syncEditorSetRowsPerBeat", duk_syncEditorSetRowsPerBeat, 1},
    {"syncEditorGetRowsPerBeat", duk_syncEditorGetRowsPerBeat, 0},
    {"syncEditorGetTrack", duk_syncEditorGetTrack, 1},
    {"syncEditorGetTrackCurrentValue", duk_syncEditorGetTrackCurrentValue, 1},
};

void bindingsSyncRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, SYNC_FUNCTIONS);
}
