/*
 * Checks the playlist, the playing and the live reload of songs against the real SDL mixer, with
 * small audio files built in code. Tests write songs or playlists below the fixture's start
 * folder, call the sound module, then compare its state, the mixer's state and the captured log
 * text. The timer drives playback, so tests jump the clock instead of waiting for a song. Reload
 * tests must enable the asset watch and start a song first, since replaceSong then overwrites that
 * file and runs the watch. The modules keep process-wide state, so the fixture sets them up and
 * closes them around each test.
 */
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "tempTree.h"
#include "system/audio/analysis.h"
#include "system/audio/sound.h"
#include "system/datatypes/memory.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"
#include "system/timer/timer.h"

namespace fs = std::filesystem;

namespace {

// A mono 16-bit WAV file of silence lasting the given seconds.
std::string silentWav(int seconds)
{
    // Mono 16-bit frames take 2 bytes, so a second is 16000 bytes and silentWav(3) holds 48000.
    const uint32_t rate = 8000, dataSize = rate * 2 * (uint32_t)seconds;
    // WAV numbers are little-endian, so the lowest byte goes first: word(8000, 4) gives the bytes
    // 40 1F 00 00 in hex.
    auto word = [](uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; i++) {
            text += (char)(value >> (8 * i));
        }
        return text;
    };
    // The RIFF size leaves out its own 8-byte tag and size: 4 bytes for WAVE, 24 for the format
    // chunk and 8 for the data chunk's header make the 36 added to the samples.
    return "RIFF" + word(36 + dataSize, 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) + word(rate, 4) +
           word(rate * 2, 4) + word(2, 2) + word(16, 2) + "data" + word(dataSize, 4) + std::string(dataSize, '\0');
}

// A 16-bit WAV file whose header says what it is given to say, lies included.
std::string wavFile(unsigned channels, uint32_t rate, unsigned blockAlign, uint32_t dataSize, const std::string &samples)
{
    auto word = [](uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; i++) {
            text += (char)(value >> (8 * i));
        }
        return text;
    };
    // The RIFF size comes from the samples really present, while the data chunk's size is the
    // caller's dataSize, so the two can disagree. The byte rate is a 32-bit product that wraps:
    // rate 0x7FFFFFFF with blockAlign 4 writes 0xFFFFFFFC.
    return "RIFF" + word(36 + (uint32_t)samples.size(), 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(channels, 2) +
           word(rate, 4) + word(rate * blockAlign, 4) + word(blockAlign, 2) + word(16, 2) + "data" +
           word(dataSize, 4) + samples;
}

// A mono square wave at full scale, 100 Hz at 8000 frames a second.
std::string loudWav(int seconds)
{
    std::string samples;
    for (int i = 0; i < 8000 * seconds; i++) {
        // The sign flips every 40 frames, so a period is 80 frames, or 100 Hz at 8000. The values
        // are -32767 and 32767 in little-endian bytes; the explicit length of 2 fixes each
        // sample's size.
        samples += i / 40 % 2 ? std::string("\xff\x7f", 2) : std::string("\x01\x80", 2);
    }
    return wavFile(1, 8000, 2, (uint32_t)samples.size(), samples);
}

// Waits until the mixer has played the music to its end; false after 20 s.
bool musicEnds()
{
    // Only the mixer runs during this wait. soundUpdate is not called, so the playlist logic gets
    // no chance to start another song and hide the end.
    for (int waited = 0; waited < 20000 && Mix_PlayingMusic(); waited += 10) {
        SDL_Delay(10);
    }
    // The mixer is asked again because the loop also stops on the time limit.
    return !Mix_PlayingMusic();
}

// The resident memory of the process in KiB.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            // The number follows the six characters of the tag; stol skips the blanks before it
            // and stops at the unit after it.
            return std::stol(line.substr(6));
        }
    }
    // Reached when the status file cannot be opened or has no such line.
    return -1;
}

// The music module on SDL's dummy audio driver, with a data tree in a temporary directory.
class SoundTest : public testing::Test {
public:
    TempTree tree;
    // The root of the data tree with a trailing slash, so relative paths are appended directly and
    // expected log lines can be built from it.
    std::string start;
    void SetUp() override
    {
        // This must come before audio is opened. The last argument 0 keeps a driver already chosen
        // in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
        resetEngineModules(1);
        start = tree.root() + "/";
        fs::create_directories(start + "data/music");
        // The argument is the path of a program inside the folder, and that file need not exist.
        // Relative song and playlist names then resolve against the folder, which is why the tests
        // expect names beginning with start.
        ASSERT_EQ(setStartPath((start + "demoengine").c_str()), 0);
        soundMute(0);
        timerInit(-1);
    }
    void TearDown() override
    {
        // The sound module closes while SDL is still up, because the mixer works on SDL's audio;
        // SDL_Quit therefore comes last.
        soundDeinit();
        analysisReset();
        memoryDeinit();
        SDL_Quit();
    }
    void write(const std::string &relative, const std::string &text)
    {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before the next call reads it. The parent folder must already exist.
        std::ofstream(start + relative, std::ios::binary) << text;
    }
    // Loads a playlist file written from text and returns the log.
    std::string loadPlaylist(const std::string &text)
    {
        write("data/music/list.pls", text);
        logCaptureStart();
        soundLoadPlaylist("data/music/list.pls");
        return logCaptureStop();
    }
    // Adds the same 3-second silent file count times. The playlist must be empty beforehand, since
    // each add is expected to return its index counted from 0. The length is only what the
    // playlist is told: by default 60 s, far more than the file lasts.
    void addSongs(int count, int length = 60)
    {
        write("data/music/song.wav", silentWav(3));
        for (int i = 0; i < count; i++) {
            ASSERT_EQ(soundAddSongToPlaylist("data/music/song.wav", "song", length), i);
        }
    }
};

TEST_F(SoundTest, PlaylistFileExample)
{
    // Empty files are enough here, because loading a playlist lists the songs without decoding
    // them.
    write("data/music/intro.ogg", "");
    write("data/music/main.ogg", "");
    std::string out = loadPlaylist("[playlist]\nFile1=intro.ogg\nTitle1=Intro\nLength1=95\n"
                                   "File2=main.ogg\nTitle2=Main part\nLength2=240\n");
    ASSERT_EQ(soundGetPlaylistSize(), 2);
    std::string dir = start + "data/music/";
    EXPECT_EQ(soundGetSongFilename(0), dir + "intro.ogg");
    EXPECT_STREQ(soundGetSongName(0), "Intro");
    EXPECT_EQ(soundGetSongLength(0), 95);
    EXPECT_EQ(soundGetSongFilename(1), dir + "main.ogg");
    EXPECT_STREQ(soundGetSongName(1), "Main part");
    EXPECT_EQ(soundGetSongLength(1), 240);
    EXPECT_NE(out.find("00: filename:'" + dir + "intro.ogg', title:'Intro', length:'95'\n"), std::string::npos)
        << out;
    // Track numbers count from 1, song indexes from 0.
    EXPECT_EQ(soundGetTrackNumber(0), 1);
}

TEST_F(SoundTest, PlaylistLineRules)
{
    // A song is added once it has a file, a title and a nonzero length, in whatever order they
    // come. In the fourth case Length2=0 leaves B waiting and Length3=7 completes it, so the
    // digits in the keys do not pair the lines. Keys are case-sensitive and allow no blank before
    // the equals sign, and an equals sign inside a title is dropped.
    struct Case {
        const char *text;
        const char *songs;  // "title/length" of each song read
    } cases[] = {
        {"File1=a.ogg\nTitle1=A=B\nLength1=5\n", "AB/5 "},
        {"File1 = a.ogg\nTitle1=A\nLength1=5\n", ""},
        {"Title1=A\r\nLength1=5\r\n\r\nFile1=a.ogg\r\n", "A/5 "},
        {"File1=a.ogg\nTitle1=A\nLength1=5\nFile2=b.ogg\nTitle2=B\nLength2=0\nLength3=7\n", "A/5 B/7 "},
        {"File1=a.ogg\nLength1=5\n", ""},
        {"file1=a.ogg\nTitle1=A\nLength1=5\n", ""},
        {"NumberOfEntries=1\nFile1=a.ogg\nTitle1=A\nLength1=5", "A/5 "},
        {"File1=a.ogg\nTitle1=A\nLength1=5\nFile2=b.ogg\nTitle2=B\x00\nLength2=6\n", "A/5 "},
        {"File1=a.ogg\nTitle1=A\nLength1=5\nTitle2=\xc3\xa9t\xc3\xa9\nFile2=b.ogg\nLength2=6\n", "A/5 "},
    };
    for (const Case &c : cases) {
        // Each load replaces the songs of the case before, so the whole playlist can be compared.
        loadPlaylist(c.text);
        std::string songs;
        for (int i = 0; i < soundGetPlaylistSize(); i++) {
            songs += std::string(soundGetSongName(i)) + "/" + std::to_string(soundGetSongLength(i)) + " ";
        }
        EXPECT_EQ(songs, c.songs) << c.text;
    }
}

TEST_F(SoundTest, BadPlaylistInputIsRefusedWithALine)
{
    std::string dir = start + "data/music/list.pls";
    // In the first case the overlong title is skipped and the later Title1=A completes the song.
    // In the second the line has 4086 characters, within the line limit, but the playlist's folder
    // put in front makes the path too long. In the third the song finished before the bad byte
    // stays.
    struct Case {
        std::string text;
        std::string line;
        int songs;
    } cases[] = {
        {"File1=a.ogg\nTitle1=" + std::string(5000, 't') + "\nTitle1=A\nLength1=5\n",
         "ERROR: Playlist '" + dir + "' line 2 is longer than 4095 characters; line skipped.\n", 1},
        {"File1=" + std::string(4080, 'f') + "\nTitle1=A\nLength1=5\n",
         "ERROR: Playlist '" + dir + "' line 1: song path longer than 4095 characters; line skipped.\n", 0},
        {std::string("File1=a.ogg\nTitle1=A\nLength1=5\nTitle2=B\xff\nFile2=b.ogg\nLength2=6\n"),
         "ERROR: Playlist '" + dir + "' line 4: byte 0xff is not 7-bit text; reading stopped.\n", 1},
    };
    for (const Case &c : cases) {
        std::string out = loadPlaylist(c.text);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(soundGetPlaylistSize(), c.songs) << c.line;
    }
    logCaptureStart();
    // The case before left one song, so the size of 0 below shows that a missing file still
    // empties the playlist.
    soundLoadPlaylist("data/music/none.pls");
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("WARNING: Playlist not found! filename:'" + start + "data/music/none.pls'\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(soundGetPlaylistSize(), 0);
}

TEST_F(SoundTest, PlaylistHoldsAtMost256Songs)
{
    addSongs(MAX_PLAYLIST_SONGS);
    logCaptureStart();
    // Indexes 0 to 255 are taken; the refused add returns -1 and leaves the list as it was.
    EXPECT_EQ(soundAddSongToPlaylist("data/music/song.wav", "one too many", 5), -1);
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("ERROR: Playlist is full (256 songs); song 'data/music/song.wav' not added.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(soundGetPlaylistSize(), MAX_PLAYLIST_SONGS);
}

TEST_F(SoundTest, EmptyPlaylistAndBadIndexesAreRefused)
{
    logCaptureStart();
    soundPlaySong(0);
    soundNextTrack();
    soundPreviousTrack();
    // A bad index gives an empty string, not a null pointer, so callers can print the result.
    EXPECT_STREQ(soundGetSongName(3), "");
    EXPECT_EQ(soundAddSongToPlaylist(nullptr, "", 0), -1);
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("WARNING: Playlist is empty; play refused.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("WARNING: Playlist is empty; next song refused.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("WARNING: Playlist is empty; previous song refused.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: Song 3 asked for; the playlist has 0 songs.\n"), std::string::npos) << out;
    EXPECT_EQ(soundIsPlaying(), 0);
}

TEST_F(SoundTest, NextAndPreviousWrap)
{
    addSongs(3);
    // The selection starts at 0 and goes 1, 2, then back to 0; the step back from 0 gives 2.
    soundNextTrack();
    soundNextTrack();
    EXPECT_EQ(soundGetCurrentSong(), 2);
    soundNextTrack();
    EXPECT_EQ(soundGetCurrentSong(), 0) << "not playing: only the selection moves";
    EXPECT_EQ(soundIsPlaying(), 0);
    soundPreviousTrack();
    EXPECT_EQ(soundGetCurrentSong(), 2);

    // Index -1 plays the song already selected, here 2. With music playing, the next track starts
    // at once instead of only being selected.
    soundPlaySong(-1);
    EXPECT_EQ(soundGetCurrentSong(), 2);
    soundNextTrack();
    EXPECT_EQ(soundGetCurrentSong(), 0);
    EXPECT_EQ(soundIsPlaying(), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
}

TEST_F(SoundTest, MusicFollowsTheClock)
{
    addSongs(1);
    soundPlaySong(0);
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    // timerPause is a toggle: this call pauses the demo and its music, and the second one below
    // resumes both.
    timerPause();
    EXPECT_EQ(soundIsPlaying(), 0);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    // The seek stays inside the 3-second file, so the song has sound left to resume with.
    timerMoveTime(2.0f);
    EXPECT_FLOAT_EQ(soundGetSongCurrentPlayTime(), timerGetTime());
    EXPECT_EQ(Mix_PausedMusic(), 1) << "a seek leaves the pause alone";
    float pausedAt = timerGetTime();
    timerPause();
    EXPECT_EQ(soundIsPlaying(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    SDL_Delay(200);
    // The clock advances before the sound module compares the music with it, as both work from the
    // timer's current time.
    timerUpdate();
    soundUpdate();
    EXPECT_NEAR(soundGetSongCurrentPlayTime(), pausedAt + 0.2f, 0.1f);
}

TEST_F(SoundTest, SongOfKnownLengthGivesWayToTheNext)
{
    // The playlist says 1 s though the file lasts 3 s, so the change of song must come from the
    // stated length, not from the end of the file. At 1.3 s the first song still holds and at 1.5
    // s the second has taken over, which leaves a short margin after the stated end.
    addSongs(2, 1);
    soundPlaySong(0);
    timerSetTime(timerGetTime() + 1.3f);
    soundUpdate();
    EXPECT_EQ(soundGetCurrentSong(), 0);
    timerSetTime(timerGetTime() + 0.2f);
    soundUpdate();
    EXPECT_EQ(soundGetCurrentSong(), 1);
    EXPECT_EQ(soundIsPlaying(), 1);
}

TEST_F(SoundTest, StopPausesAtTheStartThenEnds)
{
    addSongs(1);
    soundPlaySong(0);
    timerSetTime(2.0f);
    // Stopping a playing song rewinds it and leaves it paused, so the soundPause after it resumes
    // from the start.
    soundStop();
    EXPECT_EQ(soundIsPlaying(), 0);
    EXPECT_EQ(soundGetSongCurrentPlayTime(), 0.0f);
    soundPause();
    EXPECT_EQ(soundIsPlaying(), 1);
    soundPause();
    logCaptureStart();
    // This stop meets a song that is already paused and ends it, so the soundPause that follows
    // has nothing to resume. The log line comes twice over the two calls.
    soundStop();
    soundPause();
    std::string out = logCaptureStop();
    EXPECT_EQ(countOccurrences(out, "Nothing playing. Sound is not paused.\n"), 2) << out;
    EXPECT_EQ(soundIsPlaying(), 0);
}

TEST_F(SoundTest, UnloadableSongIsReported)
{
    write("data/music/broken.ogg", "not a song");
    soundAddSongToPlaylist("data/music/broken.ogg", "broken", 5);
    logCaptureStart();
    soundPlaySong(0);
    std::string out = logCaptureStop();
    EXPECT_NE(out.find("ERROR: Could not load music '" + start + "data/music/broken.ogg'"), std::string::npos)
        << out;
    logCaptureStart();
    // No song could be loaded, yet the message is about the value: a negative time is refused for
    // itself.
    soundSetPosition(-1.0f);
    out = logCaptureStop();
    EXPECT_NE(out.find("ERROR: Music position -1.000000 seconds refused: not a time in the song.\n"),
              std::string::npos)
        << out;
}

// Writes a file over the last one with a later time, then runs two frames' checks of the asset watch.
std::string replaceSong(SoundTest *test, const std::string &relative, const std::string &bytes, int seconds);

TEST_F(SoundTest, AChangedSongReloadsAtTheDemoTimeAndABrokenOneKeepsPlaying)
{
    // The watch is switched on before the song plays, so that the playing file is among the
    // watched ones.
    assetWatchSetEnabled(1);
    addSongs(1);
    soundPlaySong(0);
    timerPause();
    // The paused clock stands still at 1.5 s, so the reload's log line can be matched to the exact
    // time.
    timerSetTime(1.5f);
    std::string path = start + "data/music/song.wav";
    std::string log = replaceSong(this, "data/music/song.wav", silentWav(4), 5);
    EXPECT_EQ(countOccurrences(log, "Reloaded music '" + path + "' at 1.50 s"), 1) << log;
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_PausedMusic(), 1) << "a paused demo keeps its music paused";
    EXPECT_EQ(soundIsPlaying(), 0);
    // The bytes are no audio, so the reload fails and the 4-second song from the first save must
    // stay loaded.
    log = replaceSong(this, "data/music/song.wav", "not a song", 10);
    EXPECT_EQ(countOccurrences(log, "ERROR: Music '" + path + "' changed but cannot be loaded ("), 1) << log;
    EXPECT_EQ(countOccurrences(log, "the last good music plays on"), 1) << log;
    timerPause();
    EXPECT_EQ(soundIsPlaying(), 1);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "the last good music plays on";
    EXPECT_EQ(assetWatchCount(), 1) << "the one song that plays is watched";
}

// WAV songs whose headers lie as the mixer's own reader does not survive: each is refused with its
// reason, as a song to play and as a save over the song that plays, and the last good music plays
// on to its end. Songs whose headers only overstate their samples play what the file holds.
TEST_F(SoundTest, LyingWavSongsNeverReachTheMixer)
{
    std::string samples(800, '\x10');
    struct Case {
        const char *name;
        std::string bytes;
        // Two 16-bit channels need 4 bytes a frame, so block aligns 0 and 3 contradict the other
        // fields, while the 1000 rate case has a correct frame size and fails on its rate alone.
        // The two overstated sizes hold 800 real bytes: 25 ms in stereo and 50 ms in mono, well
        // inside the wait of musicEnds.
        const char *reason;  // null: the song plays
    } cases[] = {
        {"block align 0", wavFile(2, 8000, 0, 800, samples), "frame size are out of range or disagree"},
        {"block align 3", wavFile(2, 8000, 3, 800, samples), "frame size are out of range or disagree"},
        {"rate 2^31-1", wavFile(2, 0x7FFFFFFF, 4, 800, samples), "frame size are out of range or disagree"},
        {"rate 1000", wavFile(2, 1000, 4, 800, samples), "its sample rate is outside 4000 to 384000 frames a second"},
        {"header only", wavFile(2, 8000, 4, 0xFFFFFFFF, ""), "its data chunk holds no samples"},
        {"a folder", "", "it is a directory, not a regular file"},
        {"data size 0xFFFFFFFF", wavFile(2, 8000, 4, 0xFFFFFFFF, samples), nullptr},
        {"data size past the end", wavFile(1, 8000, 2, 0x7FFFFFFE, samples), nullptr},
    };
    assetWatchSetEnabled(1);
    std::string good = wavFile(1, 8000, 2, 1600, std::string(1600, '\0'));  // 0.1 s
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The round number gives each case its own file names, so no case writes over a song of an
        // earlier one.
        std::string hostile = start + "data/music/hostile" + std::to_string(round) + ".wav";
        if (std::string(c.name) == "a folder") {
            fs::create_directories(hostile);
        } else {
            write("data/music/hostile" + std::to_string(round) + ".wav", c.bytes);
        }
        soundClearPlaylist();
        // A length of 0 gives no playing time, so the end of the music is left to the mixer.
        soundAddSongToPlaylist(hostile.c_str(), "hostile", 0);
        logCaptureStart();
        soundPlaySong(0);
        std::string log = logCaptureStop();
        if (c.reason) {
            EXPECT_EQ(countOccurrences(log, "ERROR: Could not load music '" + hostile + "': "), 1) << log;
            EXPECT_EQ(countOccurrences(log, c.reason), 1) << log;
        } else {
            EXPECT_EQ(countOccurrences(log, "ERROR"), 0) << log;
            EXPECT_TRUE(musicEnds()) << "the mixer plays what the file holds, to its end";
        }
        if (std::string(c.name) == "a folder") {
            fs::remove(hostile);
        }
        // The round number moves on only here, after the hostile file of this case has been named
        // and written.
        std::string song = "data/music/song" + std::to_string(round++) + ".wav";
        write(song, good);
        soundClearPlaylist();
        soundAddSongToPlaylist(song.c_str(), "good", 0);
        soundPlaySong(0);
        ASSERT_EQ(Mix_PlayingMusic(), 1);
        // The good song is already playing when the case's bytes replace it, which tests the
        // reload path with the same input as the load path.
        log = replaceSong(this, song, c.bytes, 5);
        // The folder case has no bytes, so its save is just an empty file and the folder's reason
        // does not apply.
        if (c.reason && std::string(c.name) != "a folder") {
            EXPECT_EQ(countOccurrences(log, "changed but cannot be loaded ("), 1) << log;
            EXPECT_EQ(countOccurrences(log, std::string(c.reason) + "): the last good music plays on"), 1) << log;
        }
        EXPECT_TRUE(musicEnds()) << "the music plays on to its end";
    }
}

// A WAV song streams from its file: playing one holds no copy of it, and the 512 MiB cap stays.
TEST_F(SoundTest, AWavSongIsNotReadIntoMemory)
{
    std::string samples(48 << 20, '\0');
    write("data/music/long.wav", wavFile(2, 44100, 4, (uint32_t)samples.size(), samples));
    // Swapping with an empty temporary releases the 48 MiB at once, so the test's own copy is not
    // part of the memory figure read next.
    std::string().swap(samples);
    soundAddSongToPlaylist("data/music/long.wav", "long", 0);
    long before = residentKiB();
    soundPlaySong(0);
    long grown = residentKiB() - before;
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    // The limit is 16384 KiB, or 16 MiB, a third of the song: room for buffers but not for a whole
    // copy.
    EXPECT_LT(grown, 16 << 10) << "KiB grown while a 48 MiB song loaded";

    write("data/music/huge.wav", wavFile(2, 44100, 4, 0xFFFFFFFF, ""));
    // Growing the file fills it with zeros without the test building them in memory. The size is
    // 536870914 bytes, 2 above the cap.
    fs::resize_file(start + "data/music/huge.wav", (512u << 20) + 2);
    soundClearPlaylist();
    soundAddSongToPlaylist("data/music/huge.wav", "huge", 0);
    logCaptureStart();
    soundPlaySong(0);
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "huge.wav': the file is larger than 512 MiB\n"), 1) << log;
}

// The analysis follows a song saved over while it plays: at once, not at the next rebuild; a broken
// save keeps the last analysis with the last good music.
TEST_F(SoundTest, TheAnalysisFollowsAReloadedSong)
{
    assetWatchSetEnabled(1);
    addSongs(1);
    std::string path = start + "data/music/song.wav";
    ASSERT_EQ(analysisStart(path.c_str(), nullptr), 1);
    analysisWait();
    // The first song is silence, so a loudness above 0.5 later can only come from the replacement,
    // a full-scale square wave whose RMS is close to 1.
    EXPECT_EQ(analysisGetLoudness(0.5f), 0.0f);
    soundPlaySong(0);
    std::string log = replaceSong(this, "data/music/song.wav", loudWav(3), 5);
    ASSERT_EQ(countOccurrences(log, "Reloaded music"), 1) << log;
    // The test does not call analysisStart again: the reload itself started this analysis, and the
    // wait lets it finish before the value is read.
    analysisWait();
    EXPECT_GT(analysisGetLoudness(0.5f), 0.5f) << "the new song's analysis";
    replaceSong(this, "data/music/song.wav", "not a song", 10);
    analysisWait();
    EXPECT_GT(analysisGetLoudness(0.5f), 0.5f) << "the last good song's analysis";
    // Two saves in a row: only the last one's analysis is kept.
    replaceSong(this, "data/music/song.wav", loudWav(2), 15);
    // No wait stands between the two saves, so the loud song's analysis may still be running when
    // this one arrives. The final 0 shows that the silent song's result wins.
    replaceSong(this, "data/music/song.wav", silentWav(2), 20);
    analysisWait();
    EXPECT_EQ(analysisGetLoudness(0.5f), 0.0f);
}

std::string replaceSong(SoundTest *test, const std::string &relative, const std::string &bytes, int seconds)
{
    std::string path = test->start + relative;
    std::ofstream(path, std::ios::binary) << bytes;
    std::error_code error;
    // Writing sets the time to now, and two quick writes could carry the same time. Moving it
    // ahead makes the change visible, so successive calls on one file need growing values, such as
    // 5, 10, 15 and 20.
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(seconds), error);
    EXPECT_FALSE(error) << error.message();
    // Capture starts after the write, so the returned text covers just the two watch updates and
    // the reload they cause.
    logCaptureStart();
    assetWatchUpdate();
    assetWatchUpdate();
    return logCaptureStop();
}

}  // namespace
