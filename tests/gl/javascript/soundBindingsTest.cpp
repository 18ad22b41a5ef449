/*
 * Runs small pieces of script in the demo's own interpreter and checks what the sound, playlist
 * and sync track functions return, keep and log. Results are compared as text, so one helper
 * serves numbers, strings and booleans alike. The fixture's tests start a demo whose effect reads
 * a track written to disk beforehand; the last test starts its own demo in tool mode and rebuilds
 * it. Captured log text shows what an effect printed during a frame and which calls were refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/audio/sound.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/player/player.h"
#include "scene_globals.h"
#include "system/audio/analysis.h"
#include "system/rocket/synceditor.h"
#include "system/timer/timer.h"

namespace {

// Evaluates an expression in the demo's interpreter and returns it as text.
std::string evalText(const char *expression)
{
    duk_context *ctx = jsGetContext();
    EXPECT_EQ(duk_peval_string(ctx, expression), 0) << expression << ": " << duk_safe_to_string(ctx, -1);
    // The text belongs to the interpreter's stack, so it is copied before the pop. A failed
    // evaluation leaves its error in the same place, so a single pop balances the stack either
    // way.
    std::string value = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    return value;
}

// A scripted demo whose effect reads a sync track from its file every frame.
class SoundAndSyncScripts : public testing::Test {
protected:
    ScriptedDemo demo;
    // The files come first, then the start path, then the sync editor, and the demo last: its
    // scripts already set the rows per beat and look up the track while starting. The track text
    // is given with its length because it holds zero bytes, at which a plain C string would end.
    void SetUp() override
    {
        // Keys at rows 0 (0.0, linear) and 10 (10.0).
        demo.write("data/sync/sync_fade.track", std::string("\x02\x00\x00\x00"
                                                             "\x00\x00\x00\x00\x00\x00\x00\x00\x01"
                                                             "\x0a\x00\x00\x00\x00\x00\x20\x41\x00",
                                                             22));
        demo.write("data/js/effects/fader.js",
                   "var fade;\n"
                   "Effect.define({\n"
                   "  init: function (name) { fade = syncEditorGetTrack('fade'); },\n"
                   "  run: function (name) { debugPrint('fade=' + syncEditorGetTrackCurrentValue(fade.ptr)); }\n"
                   "});\n");
        demo.writeDemo("syncEditorSetRowsPerBeat(2);",
                       "addPlayerEffect('fader', 'data/js/effects/fader.js');\n"
                       "addPlayerScene('', 'fader', 'fader', '0:00', '0:10');");
        ASSERT_EQ(setStartPath(demo.path("demoengine").c_str()), 0);
        ASSERT_EQ(syncEditorInit(), 1);
        demo.start();
    }
    void TearDown() override
    {
        syncEditorDeinit();
        soundDeinit();
    }
};

TEST_F(SoundAndSyncScripts, EffectsReadTrackValuesAtThisFramesRow)
{
    EXPECT_EQ(evalText("syncEditorGetRowsPerBeat()"), "2");
    EXPECT_EQ(evalText("syncEditorGetTrack('fade').name"), "fade");
    EXPECT_EQ(evalText("syncEditorGetTrack('fade').ptr === fade.ptr"), "true");
    // Row 5 lies halfway between the keys 0.0 and 10.0, so the linear value is 5; 1.25 s reaches
    // that row at four rows a second. The sync editor is updated before the refresh so that the
    // effect reads the new row.
    timerSetTime(1.25f);
    syncEditorUpdate();
    playerForceRedraw();
    logCaptureStart();
    playerRefresh();
    std::string log = logCaptureStop();
    // The line breaks on both sides keep a value such as 5.01 from matching.
    EXPECT_NE(log.find("\nfade=5\n"), std::string::npos) << log;
    EXPECT_EQ(evalText("syncEditorGetTrackCurrentValue(syncEditorGetTrack('missing').ptr)"), "0");
}

TEST_F(SoundAndSyncScripts, PlaylistFunctions)
{
    demo.write("data/music/song.ogg", "");
    // The call returns the new song's index, which the getters below take as their argument.
    // Left-out name and length read back as an empty string and 0.
    EXPECT_EQ(evalText("soundAddSongToPlaylist('data/music/song.ogg')"), "0");
    EXPECT_EQ(evalText("soundAddSongToPlaylist('data/music/song.ogg', 'Second', 42)"), "1");
    EXPECT_EQ(evalText("soundGetSongName(0) + '|' + soundGetSongLength(0)"), "|0");
    EXPECT_EQ(evalText("soundGetSongName(1) + '|' + soundGetSongLength(1)"), "Second|42");
    EXPECT_EQ(evalText("soundGetSongFilename(1)"), demo.path("data/music/song.ogg"));
    EXPECT_EQ(evalText("soundGetPlaylistSize() + ' ' + soundGetTrackNumber(0) + ' ' + soundIsPlaying()"), "2 1 0");
    evalText("soundNextTrack()");
    EXPECT_EQ(evalText("soundGetCurrentSong()"), "1");
    evalText("soundMute(1)");
    EXPECT_EQ(evalText("soundIsMute()"), "1");
    evalText("soundMute(0); soundClearPlaylist()");
    EXPECT_EQ(evalText("soundGetPlaylistSize() + ' ' + soundGetSongCurrentPlayTime()"), "0 0");
}

TEST_F(SoundAndSyncScripts, NamesMustBeStrings)
{
    logCaptureStart();
    jsEvalString("soundLoadPlaylist(5);");
    jsEvalString("soundAddSongToPlaylist();");
    jsEvalString("syncEditorGetTrack({});");
    std::string log = logCaptureStop();
    // The number 5 is refused rather than turned into the text '5', and a missing argument is
    // reported as 'undefined'.
    EXPECT_NE(log.find("ERROR: soundLoadPlaylist: argument 1 '5' is not a string, call ignored!"), std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: soundAddSongToPlaylist: argument 1 'undefined' is not a string"), std::string::npos);
    EXPECT_NE(log.find("ERROR: syncEditorGetTrack: argument 1 '[object Object]' is not a string"), std::string::npos);
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 3) << "one line each, and no script error";
}

// The music named by a script outside the settings (here between frames, as an effect would) keeps
// its name across a rebuild, which frees the registry's blocks before the scripts run again.
TEST(MusicNamedOutsideTheSettings, KeepsItsNameAcrossARebuild)
{
    ScriptedDemo demo;
    demo.write("data/music/other.ogg", "not music: its analysis names it");
    demo.writeDemo("", "");
    setToolMode(1);
    ASSERT_EQ(setStartPath(demo.path("demoengine").c_str()), 0);
    demo.start();
    // The name is joined at run time, so no single literal in the script holds the whole of it.
    jsEvalString("setPlaylistMusic('data/music/' + 'other.ogg');");
    // Both kinds of rebuild are tried, first the plain one (0), then the deep one (1); the request
    // is carried out by the refresh that follows.
    for (int deep = 0; deep < 2; deep++) {
        playerRequestRefresh(deep);
        logCaptureStart();
        playerRefresh();
        std::string log = logCaptureStop();
        ASSERT_NE(getPlaylistMusic(), nullptr);
        EXPECT_STREQ(getPlaylistMusic(), "data/music/other.ogg") << log;
        EXPECT_TRUE(analysisIsCurrent(demo.path("data/music/other.ogg").c_str())) << "the rebuild analysed it";
    }
    setToolMode(0);
}

}  // namespace
