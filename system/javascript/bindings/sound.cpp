/*
 * Gives scripts the music, the playlist and the sync tracks through two static tables, one for
 * sound and one for sync. A row ties a C++ function and its argument types to the script name and
 * the help texts, and a register function hands its whole table to jsRegisterFunctions. Script
 * calls then arrive through the host's dispatch, which finds the row again by its number. Sync
 * tracks make a round trip: syncEditorGetTrack gives an object whose ptr the value and key
 * functions take back.
 */
#include "system/javascript/bindings/sound.h"

#include "scene_globals.h"
#include "system/audio/sound.h"
#include "system/javascript/bindings/scriptBinding.h"
#include "system/javascript/bindings/scriptKinds.h"
#include "system/rocket/synceditor.h"
#include "system/rocket/track.h"
#include "system/player/trackEditor.h"


// Pushes a sync track as scripts see it: {ptr, name}.
static void jsPushResult(duk_context *ctx, sync_track *track)
{
    // Leaves exactly one new value on the stack, the object, because each property put consumes
    // the value pushed for it.
    duk_push_object(ctx);
    // A null track still gives an object, with handle 0 and no name property, so a script reading
    // name gets undefined instead of an exception. The script holds the track's handle, not its
    // address.
    jsPutHandle(ctx, track ? track->handle : 0);
    if (track) {
        // Duktape makes its own copy of the string, so the script's name stays valid whatever
        // happens to the track. Index -2 below is the object, since the string lies on top of it.
        duk_push_string(ctx, track->name);
        duk_put_prop_string(ctx, -2, "name");
    }
}

// Appends a song; a missing title is empty and a missing length unknown (0).
static int addSong(const char *file, const char *title, int length)
{
    // The playlist call gets an empty string instead of a null title; its result, an index or -1,
    // goes back to the script unchanged.
    return soundAddSongToPlaylist(file, title ? title : "", length);
}

// The host stores the address of each row and finds a binding's number by it, so the table has to
// stay at one place for the whole run; a temporary copy would leave dangling pointers. The script
// name is the row's own: addSong is reached as soundAddSongToPlaylist. A nullptr result text does
// not mean that nothing comes back, as the row of soundGetPlaylistSize shows.
static const JsFunction SOUND_FUNCTIONS[] = {
    jsFunction<setPlaylistMusic, String>("setPlaylistMusic", "path", nullptr,
        "Sets the music file (under data/, e.g. .ogg) that start-up plays; call it in the settings."),
    jsFunction<setPlaylistLength, String>("setPlaylistLength", "time (a time string)", nullptr,
        "Sets the demo's length; \"N/A\" means no end.",
        "A malformed time reads as -2 (logged in verbose mode only), which ends the demo at once."),
    jsFunction<soundLoadPlaylist, String>("soundLoadPlaylist", "path", nullptr,
        "Replaces the playlist with the songs of a playlist file.",
        "A missing file or bad line logs a line."),
    jsFunction<addSong, String, Optional<String>, Optional<Integer>>("soundAddSongToPlaylist",
        "path, title, length (seconds; 0 or missing: unknown)", "integer: the song's index, or -1 when refused",
        "Appends a song to the playlist."),
    jsFunction<soundLoadSong, Integer>("soundLoadSong", "index", nullptr, "Does nothing: songs load when they play."),
    jsFunction<soundGetSongCurrentPlayTime>("soundGetSongCurrentPlayTime", "", "number (seconds)",
        "How long the current song has played."),
    jsFunction<soundPlaySong, Integer>("soundPlaySong", "index", nullptr,
        "Plays the song at index (taken modulo the playlist size)."),
    jsFunction<soundPause>("soundPause", "", nullptr, "Toggles the music between paused and playing."),
    jsFunction<soundStop>("soundStop", "", nullptr, "Pauses a playing song at its start; a paused song stops."),
    jsFunction<soundMute, Flag>("soundMute", "flag (1 mute, 0 sound)", nullptr,
        "Sets the mute flag (--muteSound wins over it)."),
    jsFunction<soundIsMute>("soundIsMute", "", "integer: 1 when muted", "The mute flag."),
    jsFunction<soundPreviousTrack>("soundPreviousTrack", "", nullptr,
        "Selects the previous song, wrapping; plays it when music plays."),
    jsFunction<soundNextTrack>("soundNextTrack", "", nullptr,
        "Selects the next song, wrapping; plays it when music plays."),
    jsFunction<soundGetPlaylistSize>("soundGetPlaylistSize", "", nullptr, "The number of songs in the playlist."),
    jsFunction<soundGetCurrentSong>("soundGetCurrentSong", "", nullptr, "The index of the current song."),
    jsFunction<soundGetSongLength, Integer>("soundGetSongLength", "index", "integer (seconds)", "A song's length.",
        "An index outside the playlist gives 0."),
    jsFunction<soundGetSongFilename, Integer>("soundGetSongFilename", "index", nullptr,
        "A song's resolved file path.", "An index outside the playlist gives \"\"."),
    jsFunction<soundGetSongName, Integer>("soundGetSongName", "index", nullptr, "A song's title.",
        "An index outside the playlist gives \"\"."),
    jsFunction<soundGetTrackNumber, Integer>("soundGetTrackNumber", "index", "integer: index + 1",
        "The track number of a song."),
    jsFunction<soundIsPlaying>("soundIsPlaying", "", "integer: 1 while a song plays (not paused)",
        "Whether music plays."),
    jsFunction<soundClearPlaylist>("soundClearPlaylist", "", nullptr, "Empties the playlist."),
    jsFunction<soundSetPosition, Number>("soundSetPosition", "seconds", nullptr,
        "Moves the music to a position, playing or paused."),
};

// Expects the object that receives the functions on top of the stack; jsRegisterAllGroups puts the
// global object there. Calling it again for a new heap uses up no further binding numbers, because
// known rows keep theirs.
void bindingsSoundRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, SOUND_FUNCTIONS);
}

// The track arguments are tied to KIND_SYNC_TRACK through ScriptObject, the kind that
// syncEditorGetTrack's result stands for. syncEditorSetKey runs trackEditorSetKeyAtCurrentRow, so
// its keys go through the track editor and not straight into the track.
static const JsFunction SYNC_FUNCTIONS[] = {
    jsFunction<syncEditorSetRowsPerBeat, Integer>("syncEditorSetRowsPerBeat", "rows", nullptr,
        "Sets the sync tracks' rows per beat; call it in the settings.",
        "A value below 1 logs a line and the call is ignored."),
    jsFunction<syncEditorGetRowsPerBeat>("syncEditorGetRowsPerBeat", "", nullptr, "The sync tracks' rows per beat."),
    jsFunction<syncEditorGetTrack, String>("syncEditorGetTrack", "name", "object {ptr, name}",
        "Returns the sync track of that name, created and loaded (data/sync/sync_<name>.track) on first use."),
    jsFunction<syncEditorGetTrackCurrentValue, ScriptObject<sync_track>>("syncEditorGetTrackCurrentValue", "track", nullptr,
        "The track's value at the current row."),
    jsFunction<trackEditorSetKeyAtCurrentRow, ScriptObject<sync_track>, Number>("syncEditorSetKey", "track, value",
        "integer: 0, or -1 when refused",
        "Sets a key of the track at the current row through the track editor's undo history (tool mode; Ctrl+S saves).",
        "Outside tool mode it logs one line, once, and does nothing; a value that is not a finite number, or an "
        "outside editor connected, refuses it with a line in the editor's status."),
};

// Needs the same target object on top of the stack as the sound group and leaves it there; neither
// group depends on the other having been registered first.
void bindingsSyncRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, SYNC_FUNCTIONS);
}
