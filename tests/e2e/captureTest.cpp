/*
 * Plays small script demos through the program's command line and judges each run by its exit
 * status, its printed text and the files it leaves. A test writes an engine script and a scene
 * script into its own tree first, since the run reads them from there, and then starts a capture
 * or a looping tool run. Captured frames are decoded back to pixels and captured music back to raw
 * samples, so they can be compared with values worked out from the demo time or by a second
 * decoder. Tests that run several cases in one tree clear the output folder between successful
 * captures, because a leftover file would count for the next case.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fileBytes.h"
#include "demoRun.h"
#include "logCapture.h"

namespace fs = std::filesystem;

namespace {

// A script library with one effect over the first three seconds and an optional music file.
std::string engineScript(const std::string &music, const std::string &length = "0:03")
{
    // An empty name leaves the call out altogether, so the demo has no music. The name and the
    // length are pasted between quotes without escaping, so neither may hold a quote or a
    // backslash.
    std::string setMusic = music.empty() ? "" : "setPlaylistMusic(\"" + music + "\");";
    // The scene spans 0:00 to 0:03 whatever the length says. A length of "N/A" gives a demo
    // without an end time, which the argument tests rely on.
    return "var Scene = null;\n"
           "var Settings = {\n"
           "    processDemoScript: function () { setWindowScreenAreaAspectRatio(16, 9); " +
           setMusic + " setPlaylistLength(\"" + length +
           "\"); },\n"
           "    processPlayer: function () {\n"
           "        addPlayerEffect(\"scene\", \"data/js/scene.js\");\n"
           "        addPlayerScene(\"\", \"scene\", \"scene\", \"0:00\", \"0:03\");\n"
           "    }\n"
           "};\n"
           "var Effect = {\n"
           "    init: function (name) {},\n"
           "    run: function (name) { Scene.run(); },\n"
           "    deinit: function (name) {}\n"
           "};\n"
           "var Utils = { debugPrintStackTrace: function () {} };\n";
}

// The effect: the whole frame in a colour made of the demo time, and the bottom-left
// quarter in blue, so that a frame shows both its time and which way up it is.
const char SCENE[] = R"(
var Scene = {
    run: function () {
        var t = getSceneTimeFromStart();
        glClearColor(t / 2, 1 - t / 2, 0.5, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 32, 18);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
};
)";

// An RGB picture read from a PNG, top row first.
struct Picture {
    // Both stay 0 when the file could not be opened, so a size check also tells whether there is a
    // picture.
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    // Points at the red byte, with green and blue behind it. In a picture 128 wide, at(100, 10) is
    // byte (10 * 128 + 100) * 3 = 4140. There is no range check, so x and y must lie inside the
    // picture, and the pointer lasts as long as the vector is left alone.
    const uint8_t *at(int x, int y) const { return &rgb[(size_t)(y * width + x) * 3]; }
};

Picture readPng(const std::string &file)
{
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    // A missing or unreadable file gives the empty picture. Callers check the width before they
    // call at(), which would index an empty vector.
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return picture;
    }
    // Has to be set between the begin and the finish call: it makes libpng convert to three bytes
    // a pixel, and PNG_IMAGE_SIZE below is worked out from it. A 128x72 picture takes 27648 bytes.
    image.format = PNG_FORMAT_RGB;
    picture.width = (int)image.width;
    picture.height = (int)image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr);
    return picture;
}

// The colour channel OpenGL stores for a clear value.
int channel(float value)
{
    // OpenGL clamps clear values to 0..1 for a normalized colour buffer, so the expected value is
    // clamped in the same way.
    value = value < 0 ? 0 : (value > 1 ? 1 : value);
    // Rounds to the nearest step: 0.5 gives 127.5 and so 128. A driver may round such a half the
    // other way, which is why the callers allow a difference of 1.
    return (int)std::lround(value * 255.0f);
}

// Returns the names of the files in a directory, sorted.
std::vector<std::string> filesIn(const std::string &directory)
{
    std::vector<std::string> names;
    // Throws when the directory does not exist, which fails the calling test. Subdirectories would
    // be listed too.
    for (const auto &entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().generic_string());
    }
    // The iteration order is unspecified. Frame numbers are padded with zeros, so the sorted order
    // is also the frame order.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a capture of the demo tree into directory; returns the run.
DemoResult capture(const DemoTree &tree, const std::string &directory, std::vector<std::string> extra)
{
    // Sets no frame rate and no end, so a caller that depends on either passes it in extra.
    std::vector<std::string> args = {"--noMenu", "--resolution", "128x72", "--capture", directory};
    args.insert(args.end(), extra.begin(), extra.end());
    return tree.run(args, 120);
}

// The end of the range is exclusive: one second at 30 frames a second is frames 0 to 29, the last
// at 29/30 s and none at 1 s itself.
TEST(Capture, OneSecondAtThirtyFramesGivesThirtyFramesOfTheirExactTimes)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript(""));
    tree.write("data/js/scene.js", SCENE);
    DemoResult result = capture(tree, tree.path("frames"), {"--captureFps", "30", "--captureEnd", "0:01"});
    ASSERT_EQ(result.status, 0) << result.output;
    std::vector<std::string> files = filesIn(tree.path("frames"));
    // Stops the test here on a wrong count, because the loop indexes the list up to 29.
    ASSERT_EQ(files.size(), 30u) << result.output;
    for (int i = 0; i < 30; i++) {
        char name[32];
        snprintf(name, sizeof(name), "frame_%05d.png", i);
        EXPECT_EQ(files[(size_t)i], name);
        Picture picture = readPng(tree.path("frames/") + name);
        // The size must be right before at() is used below, or it would read outside the picture.
        ASSERT_EQ(picture.width, 128) << name;
        ASSERT_EQ(picture.height, 72) << name;
        // The time is counted from the frame number, not added up, so no error gathers. Frame 15
        // is at 0.5 s: red is channel(0.25) = 64 and green channel(0.75) = 191.
        float t = (float)(i / 30.0);
        // Column 100 lies right of the 32 pixel wide blue corner, so this pixel shows the colour
        // of the time.
        const uint8_t *top = picture.at(100, 10);
        EXPECT_NEAR(top[0], channel(t / 2), 1) << name;
        EXPECT_NEAR(top[1], channel(1 - t / 2), 1) << name;
        EXPECT_NEAR(top[2], 128, 1) << name;
        // Row 70 from the top is row 1 from the bottom, inside the 18 rows of the corner. A
        // picture written upside down would have the time's colour here.
        const uint8_t *bottomLeft = picture.at(5, 70);
        // Exact, unlike the checks above, because 0 and 1 are stored as 0 and 255 without
        // rounding.
        EXPECT_EQ(bottomLeft[0] << 16 | bottomLeft[1] << 8 | bottomLeft[2], 0x0000ff) << name;
    }
    EXPECT_NE(result.output.find("Capture: frame 30/30"), std::string::npos) << result.output;
    // The %05d is literal text here: the printed command hands the pattern on to ffmpeg.
    EXPECT_NE(result.output.find("ffmpeg -framerate 30 -i '" + tree.path("frames") + "/frame_%05d.png'"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("music.wav"), std::string::npos) << "no music, no music input";
}

TEST(Capture, TwoCapturesAreByteIdentical)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript("data/music/harbor.ogg"));
    tree.write("data/js/scene.js", R"(
var Scene = {
    run: function () {
        // The engine's random numbers and Math.random replay from the same seed in every capture.
        glClearColor(random(), getSceneTimeFromStart() / 3, Math.random(), 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};)");
    fs::create_directories(tree.path("data/music"));
    fs::copy_file(std::string(SOURCE_DIR) + "/data/music/harbor.ogg", tree.path("data/music/harbor.ogg"));
    // One second that starts at 0.5 s, so the repeat is also shown for a capture that does not
    // begin at the start of the demo.
    std::vector<std::string> range = {"--changePosition", "0:00.5", "--captureEnd", "0:01.5", "--captureFps", "24"};
    ASSERT_EQ(capture(tree, tree.path("first"), range).status, 0);
    ASSERT_EQ(capture(tree, tree.path("second"), range).status, 0);
    std::vector<std::string> files = filesIn(tree.path("first"));
    ASSERT_EQ(files.size(), 25u);  // 24 frames and the music
    // With equal name lists the loop below compares file by file, and an extra or absent file in
    // the second capture is caught here.
    ASSERT_EQ(files, filesIn(tree.path("second")));
    for (const std::string &name : files) {
        EXPECT_EQ(readFileBytes(tree.path("first/" + name)), readFileBytes(tree.path("second/" + name))) << name;
    }
}

// Writes a 16-bit stereo WAV of count frames whose samples count up.
std::string countingWav(int count, int rate)
{
    // Left and right take turns, low byte first. For 22050 frames the counter runs to 44099, below
    // 65536, so no sample value repeats and a shift by even one sample shows up in a comparison.
    std::string samples;
    for (int i = 0; i < count * 2; i++) {
        samples += (char)(i & 255);
        samples += (char)((i >> 8) & 255);
    }
    // The braces build a string of four characters, lowest byte first as RIFF wants it.
    auto le32 = [](uint32_t v) { return std::string{(char)v, (char)(v >> 8), (char)(v >> 16), (char)(v >> 24)}; };
    // The explicit length 4 is needed because the literals hold zero bytes, at which a plain
    // conversion would stop. The fields are PCM, 2 channels, the rate, rate * 4 bytes a second, 4
    // bytes a frame and 16 bits a sample.
    std::string format = std::string("\x01\x00\x02\x00", 4) + le32((uint32_t)rate) + le32((uint32_t)rate * 4) +
                         std::string("\x04\x00\x10\x00", 4);
    std::string body = "WAVEfmt " + le32(16) + format + "data" + le32((uint32_t)samples.size()) + samples;
    // The RIFF size leaves out its own 8 byte header. For 22050 frames the samples take 88200
    // bytes, the body 88236 and the file 88244.
    return "RIFF" + le32((uint32_t)body.size()) + body;
}

// The samples of a WAV file from byte 44 on, checking the header is the canonical one.
std::string wavSamples(const std::string &wav)
{
    // Looks for the data chunk's name at byte 36, where it stands when nothing comes between the
    // format and the samples. Any other layout gives a text that matches no expected samples.
    return wav.size() >= 44 && wav.compare(36, 4, "data") == 0 ? wav.substr(44) : "not a canonical WAV";
}

TEST(Capture, MusicOfTheRangeMatchesAnotherDecoderSampleForSample)
{
    DemoTree tree;
    tree.write("data/js/scene.js", SCENE);
    fs::create_directories(tree.path("data/music"));
    fs::copy_file(std::string(SOURCE_DIR) + "/data/music/harbor.ogg", tree.path("data/music/harbor.ogg"));
    tree.write("data/music/short.wav", countingWav(22050, 22050));  // one second at 22050 Hz
    std::string decoded = tree.path("harbor-full.wav");
    // The single quotes keep the shell from splitting the paths, which therefore must not hold a
    // single quote themselves.
    std::string command = "oggdec -Q -o '" + decoded + "' '" + tree.path("data/music/harbor.ogg") + "'";
    ASSERT_EQ(system(command.c_str()), 0) << "oggdec (Debian's vorbis-tools) must be installed: tools/dev/setup.sh";
    // If the decoded file had another header, the short text returned would make substr below
    // throw, so a bad reference cannot pass as a match.
    std::string reference = wavSamples(readFileBytes(decoded));
    std::string counting = wavSamples(countingWav(22050, 22050));
    // A frame is 4 bytes, so offsets are frames * 4. The short file starts at 0.5 s * 22050 =
    // frame 11025 and has 11025 frames left, followed by as many of silence: the music keeps its
    // own rate and is not resampled.
    struct Case {
        std::string music, start, end;
        std::string expected;  // the samples music.wav must hold
    } cases[] = {
        // 1.5 s to 2.5 s of 44.1 kHz stereo 16-bit: frames 66150 to 110250.
        {"data/music/harbor.ogg", "0:01.5", "0:02.5", reference.substr(66150 * 4, 44100 * 4)},
        // The WAV as it is from 0.5 s, then silence past its end at 1 s.
        {"data/music/short.wav", "0:00.5", "0:01.5", counting.substr(11025 * 4) + std::string(11025 * 4, '\0')},
    };
    for (const Case &c : cases) {
        tree.write("data/js/engine.js", engineScript(c.music));
        // Without this the music.wav of the case before could stand in for one that was not
        // written.
        fs::remove_all(tree.path("out"));
        DemoResult result = capture(tree, tree.path("out"),
                                    {"--changePosition", c.start, "--captureEnd", c.end, "--captureFps", "10"});
        ASSERT_EQ(result.status, 0) << c.music << "\n" << result.output;
        std::string written = wavSamples(readFileBytes(tree.path("out/music.wav")));
        EXPECT_EQ(written.size(), c.expected.size()) << c.music;
        // Compared as a bool, so that a mismatch does not print the whole binary content. The size
        // check above says whether the length is at fault.
        EXPECT_TRUE(written == c.expected) << c.music;
        EXPECT_NE(result.output.find("-i '" + tree.path("out") + "/music.wav'"), std::string::npos) << c.music;
    }
}

// Three ways for music to fail: a format that is not decoded, a broken stream and a file that does
// not exist. In each of them the 0.5 s at 10 frames a second still gives 5 frames, while the
// status is 1.
TEST(Capture, MusicThatCannotBeDecodedLeavesTheFramesAndFailsTheRun)
{
    DemoTree tree;
    tree.write("data/js/scene.js", SCENE);
    // The length 10 keeps the zero bytes of the tag header in the string.
    tree.write("data/music/song.mp3", std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + "not samples");
    tree.write("data/music/cut.ogg", "OggS but nothing after it");
    const std::string decoding = "could not be decoded or written into it (the ERROR line above says why)";
    // line is the reason in the ERROR line and why is the ending of the summary. missing.wav is
    // not written into the tree, so its case gets the system's own reason.
    struct Case {
        std::string music, line, why;
    } cases[] = {
        {"data/music/song.mp3", "a capture decodes OGG Vorbis and WAV files only", decoding},
        {"data/music/cut.ogg", "not an OGG Vorbis stream libvorbisfile can read", decoding},
        {"data/music/missing.wav", "it cannot be read or is shorter than 4 bytes",
         "cannot be read: No such file or directory"},
    };
    for (const Case &c : cases) {
        tree.write("data/js/engine.js", engineScript(c.music));
        fs::remove_all(tree.path("out"));
        DemoResult result = capture(tree, tree.path("out"), {"--captureEnd", "0:00.5", "--captureFps", "10"});
        EXPECT_EQ(result.status, 1) << c.music << "\n" << result.output;
        EXPECT_EQ(countOccurrences(result.output, "ERROR: Music '" + tree.path(c.music) + "' refused: " + c.line), 1)
            << result.output;
        EXPECT_EQ(countOccurrences(result.output, "Capture incomplete: all 5 frames were written, but there is no "
                                                  "music.wav: the music '" + c.music + "' " + c.why + ".\n"),
                  1)
            << result.output;
        // That wording belongs to a frame that fails to be written, so its absence shows that the
        // frames are not blamed for the music.
        EXPECT_EQ(result.output.find("could not be written"), std::string::npos) << result.output;
        EXPECT_EQ(filesIn(tree.path("out")).size(), 5u) << "the frames, and no music file";
    }
}

TEST(Capture, BadArgumentsAreRefusedBeforeAnythingRuns)
{
    DemoTree tree;
    // Without an end time in the demo, a capture with no --captureEnd has nothing to stop it,
    // which one of the cases expects to be refused.
    tree.write("data/js/engine.js", engineScript("", "N/A"));
    tree.write("data/js/scene.js", SCENE);
    // A plain file where a parent directory is asked for makes the creation fail with "Not a
    // directory".
    tree.write("data/notADirectory", "a file");
    std::string out = tree.path("out");
    // The frame limit case passes no rate: 999999 minutes are 59999940 s, and 3599996400 frames
    // over that is 60 a second, the rate used when none is given.
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--capture", out, "--changePosition", "0:02", "--captureEnd", "0:01"},
         "ERROR: Capture end 1.000 is not after its start 2.000"},
        {{"--capture", tree.path("data/notADirectory/frames"), "--captureEnd", "0:01"},
         "ERROR: Capture directory '" + tree.path("data/notADirectory/frames") + "' cannot be created: Not a directory"},
        {{"--capture", out, "--captureFps", "0"},
         "ERROR: Invalid capture rate '0': expected whole frames per second from 1 to 240"},
        {{"--capture", out, "--captureFps", "1000"},
         "ERROR: Invalid capture rate '1000': expected whole frames per second from 1 to 240"},
        {{"--capture", out, "--captureFps", "30fps"},
         "ERROR: Invalid capture rate '30fps': expected whole frames per second from 1 to 240"},
        {{"--capture", out, "--captureFps", " 10"},
         "ERROR: Invalid capture rate ' 10': expected whole frames per second from 1 to 240"},
        {{"--capture", out, "--captureFps", "+5"},
         "ERROR: Invalid capture rate '+5': expected whole frames per second from 1 to 240"},
        {{"--capture", out, "--captureFps", "10 "},
         "ERROR: Invalid capture rate '10 ': expected whole frames per second from 1 to 240"},
        {{"--capture", out, "--captureEnd", "soon"},
         "ERROR: Invalid capture end 'soon': expected a time such as 0:28 or 1:02.5"},
        {{"--captureFps", "30"}, "ERROR: --captureFps and --captureEnd need --capture DIR"},
        {{"--capture", out, "--tool"}, "ERROR: --capture plays the demo on its own clock; it cannot run with --tool"},
        {{"--capture", out}, "ERROR: The demo sets no end time; give the capture one with --captureEnd"},
        {{"--capture", out, "--captureEnd", "999999:00"},
         "ERROR: Capture of 3599996400 frames refused: at most 10000000 frames; give a nearer --captureEnd"},
        {{"--loop", "0:01:0:02"}, "ERROR: --loop plays a passage over and over in tool mode only; add --tool"},
        {{"--tool", "--loop", "0:02:0:01"},
         "ERROR: Invalid loop '0:02:0:01': expected START:END as two times with the end after the start, "
         "for example 0:10:0:20.5"},
        {{"--tool", "--loop", "ab:cd:0:20"},
         "ERROR: Invalid loop 'ab:cd:0:20': expected START:END as two times with the end after the start, "
         "for example 0:10:0:20.5"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--noMenu"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        DemoResult result = tree.run(args);
        EXPECT_EQ(result.status, 1) << c.line << "\n" << result.output;
        EXPECT_EQ(countOccurrences(result.output, c.line), 1) << c.line << "\n" << result.output;
        // "Capture: " with the colon opens the progress lines. The refusals say "Capture end" or
        // "Capture directory", so they do not match.
        EXPECT_EQ(result.output.find("Capture: "), std::string::npos) << c.line;
    }
    EXPECT_FALSE(fs::exists(tree.path("out/frame_00000.png")));
}

// Playback begins at 0:02, past the passage of 0.2 s to 0.5 s, so the run has to get into the loop
// from outside before it can repeat.
TEST(Capture, LoopPlaysThePassageOverAndOver)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript("", "N/A"));
    tree.write("data/js/scene.js", SCENE);
    tree.start({"--noMenu", "--tool", "--muteSound", "--resolution", "64x36", "--changePosition", "0:02",
                "--loop", "0:00.2:0:00.5"});
    // Two jumps back, that is the passage played through twice after the first jump into it.
    for (int wait = 0; wait < 1500 && countOccurrences(tree.output(), "Loop end reached") < 2; wait++) {
        // At most 1500 waits of 20 ms, about 30 seconds. Running out is not an error here; the
        // count of jumps at the end fails instead.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The loop has no end of its own, so the run is stopped from outside, and that must still
    // count as a normal exit.
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
    // Fetched again after the process has ended, so that no line is cut off in the middle.
    std::string output = tree.output();
    // Every jump starts at or past the end and lands on the start; the run never reaches 0:02 again.
    std::istringstream lines(output);
    std::string line;
    int jumps = 0;
    while (std::getline(lines, line)) {
        float at = 0, to = 0;
        const char *text = strstr(line.c_str(), "Loop end reached at ");
        // Both numbers must be read for a line to count, which also checks the words between them.
        if (text && sscanf(text, "Loop end reached at %f seconds, back to %f.", &at, &to) == 2) {
            EXPECT_GE(at, 0.5f) << line;
            // Leaves a slow frame up to a second past the end at 0.5 s, yet still fails a jump
            // reported from the starting position at 2 s.
            EXPECT_LT(at, 1.5f) << line;
            EXPECT_FLOAT_EQ(to, 0.2f) << line;
            jumps++;
        }
    }
    EXPECT_GE(jumps, 2) << output;
}

TEST(Capture, AFullDiskStopsAtTheFirstFrameThatCannotBeWritten)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript(""));
    tree.write("data/js/scene.js", SCENE);
    // From frame 3 on, every frame's file is written to a device that is always full.
    fs::create_directories(tree.path("out"));
    // Two seconds at 30 frames a second are frames 0 to 59, so no frame from 3 on could succeed.
    // The links work only while the capture writes to the frame's name with .tmp added; a change
    // of that name must be made here too.
    for (int i = 3; i < 60; i++) {
        char name[32];
        snprintf(name, sizeof(name), "out/frame_%05d.png.tmp", i);
        fs::create_symlink("/dev/full", tree.path(name));
    }
    DemoResult result = capture(tree, tree.path("out"), {"--captureEnd", "0:02", "--captureFps", "30"});
    EXPECT_EQ(result.status, 1) << result.output;
    std::string frame3 = "'" + tree.path("out") + "/frame_00003.png' could not be written: No space left on device";
    EXPECT_EQ(countOccurrences(result.output, "ERROR: Capture frame " + frame3), 1) << result.output;
    EXPECT_EQ(countOccurrences(result.output, "could not be written"), 2) << "the error and the summary, once each\n"
                                                                         << result.output;
    EXPECT_NE(result.output.find("Capture incomplete: frame " + frame3 + "; the capture stopped there, after drawing "),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("and kept the 3 frames written."), std::string::npos) << result.output;
    // Starts at the full range, so a number that was not read could not pass the check below 30.
    int drawn = 60;
    const char *text = strstr(result.output.c_str(), "the capture stopped there, after drawing ");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(sscanf(text, "the capture stopped there, after drawing %d", &drawn), 1);
    // Not an exact count: some frames may be drawn after frame 3 before its failure stops the
    // capture.
    EXPECT_LT(drawn, 30) << "the capture stops soon after the failed frame, not at the end of the range";
    for (int i = 0; i < 3; i++) {
        char name[32];
        snprintf(name, sizeof(name), "out/frame_%05d.png", i);
        EXPECT_EQ(readPng(tree.path(name)).width, 128) << name << " is kept";
    }
    EXPECT_FALSE(fs::exists(tree.path("out/frame_00003.png")));
    EXPECT_EQ(result.output.find("ffmpeg"), std::string::npos) << "no video command for an incomplete capture";
}

// A script that throws while the capture runs (in its effect's init, or in run from some frame
// on) fails the capture: every frame is still written, and the summary and the status say so.
TEST(Capture, AScriptErrorFailsTheCaptureThatWritesItsFrames)
{
    // The first script throws while it is loaded, after Scene is set, so its run can still be
    // called. The second throws from the frame at 0.6 s on: at 10 frames a second that is frames 6
    // to 9, as 0.5 is not above 0.5.
    struct Case {
        const char *what, *scene;
    } cases[] = {
        {"init", "var Scene = { run: function () {} };\nthrow new Error('init fails');\n"},
        {"run", "var Scene = { run: function () { if (getSceneTimeFromStart() > 0.5) { undefinedCall(); } } };\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DemoTree tree;
        tree.write("data/js/engine.js", engineScript(""));
        tree.write("data/js/scene.js", c.scene);
        DemoResult result = capture(tree, tree.path("out"), {"--captureEnd", "0:01", "--captureFps", "10"});
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find("Capture incomplete: all 10 frames were written, but a script raised an error "
                                     "during the capture"),
                  std::string::npos)
            << result.output;
        // The script sets no music, so the ten frames are the whole content of the folder.
        EXPECT_EQ(filesIn(tree.path("out")).size(), 10u);
        EXPECT_EQ(result.output.find("ffmpeg"), std::string::npos) << "no video command for a failed capture";
    }
}

TEST(Capture, ALoopOutsideTheDemoIsRefusedBeforeAnythingRuns)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript("", "0:03"));
    tree.write("data/js/scene.js", SCENE);
    const std::string rule = "; a loop starts before that and ends at it at the latest";
    // One loop begins after the end at 3 s, one exactly on it and one ends past it. All three are
    // well formed, so they can be refused only once the demo's length is known.
    struct Case {
        std::string range;
    } cases[] = {{"0:04:0:05"}, {"0:03:0:05"}, {"0:01:0:03.5"}};
    for (const Case &c : cases) {
        DemoResult result = tree.run({"--noMenu", "--tool", "--muteSound", "--resolution", "64x36", "--loop", c.range});
        EXPECT_EQ(result.status, 1) << c.range << "\n" << result.output;
        EXPECT_EQ(countOccurrences(result.output, "ERROR: Invalid loop '" + c.range + "': the demo ends at 0:03.000" +
                                                      rule),
                  1)
            << result.output;
        EXPECT_EQ(result.output.find("Demo started."), std::string::npos) << result.output;
    }
}

// The boundary the refusals above leave open: a loop may end exactly at the demo's end, and the
// jump back must then come before the demo's own ending.
TEST(Capture, ALoopEndingAtTheDemoEndLoops)
{
    DemoTree tree;
    tree.write("data/js/engine.js", engineScript("", "0:01"));
    tree.write("data/js/scene.js", SCENE);
    tree.start({"--noMenu", "--tool", "--muteSound", "--resolution", "64x36", "--loop", "0:00.5:0:01"});
    for (int wait = 0; wait < 1500 && countOccurrences(tree.output(), "Loop end reached") < 3; wait++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Taken while the demo still runs, so whatever it prints when it is stopped cannot affect the
    // checks.
    std::string output = tree.output();
    EXPECT_GE(countOccurrences(output, "Loop end reached"), 3) << output;
    EXPECT_EQ(output.find("Demo ended"), std::string::npos) << "the demo goes on past its end\n" << output;
    tree.signal(SIGTERM);
    EXPECT_EQ(tree.wait(), 0);
}

}  // namespace
