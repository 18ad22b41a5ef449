// --capture FILE.mp4: one H.264 + AAC file with the frames and the music of the range, read back
// with FFmpeg's own libraries; its first frame is the PNG capture's first frame within the codec's loss.
#include <sys/resource.h>

#include <gtest/gtest.h>
#include <png.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demoRun.h"
#include "fileBytes.h"
#include "logCapture.h"
#include "system/capture/captureVideo.h"

namespace fs = std::filesystem;

namespace {

constexpr double MAX_MEAN_DIFFERENCE = 3.0;  // per channel, 0..255: what H.264 at the default quality loses
constexpr int AAC_FRAME = 1024;              // samples of one AAC frame

// A demo of one effect over three seconds with the bundled music: a colour made of the demo time
// and the bottom-left corner blue.
const char ENGINE[] = R"(
var Settings = {
    processDemoScript: function () {
        setWindowScreenAreaAspectRatio(16, 9);
        setPlaylistMusic("data/music/harbor.ogg");
        setPlaylistLength("0:03");
    },
    processPlayer: function () {
        addPlayerEffect("scene", "data/js/scene.js");
        addPlayerScene("", "scene", "scene", "0:00", "0:03");
    }
};
var Effect = {
    init: function (name) {},
    run: function (name) {
        var t = getSceneTimeFromStart();
        glClearColor(t / 2, 1 - t / 2, 0.5, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 32, 18);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    },
    deinit: function (name) {}
};
var Utils = { debugPrintStackTrace: function () {} };
)";

// What a video file holds, decoded.
struct VideoFile {
    // Stays false when the file cannot be opened, and the other fields then keep their empty
    // values.
    bool opened = false;
    // Empty when the file has no stream of that kind, which is how a video without sound is
    // recognised.
    std::string videoCodec, audioCodec;
    int width = 0, height = 0;
    int frames = 0;
    double videoSeconds = 0;
    // Counted per channel, so a second at 44100 Hz is 44100 whether mono or stereo.
    int64_t audioSamples = 0;
    int sampleRate = 0;
    std::vector<uint8_t> firstFrame;  // RGB, top row first
};

// Converts a decoded picture to RGB rows, top first, reading its BT.709 limited-range colours.
std::vector<uint8_t> toRgb(const AVFrame *frame)
{
    // Source and target have the same size, so nothing is scaled; the context is there to convert
    // the pixel format.
    SwsContext *scale = sws_getContext(frame->width, frame->height, (AVPixelFormat)frame->format, frame->width,
                                       frame->height, AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                       nullptr, nullptr);
    const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // swscale would otherwise assume BT.601 and shift the colours away from the PNG. The 0 after
    // the first table marks the source as limited range and the 1 after the second the target as
    // full range; the last three arguments are neutral: brightness 0, contrast and saturation 1.0
    // in 16.16 fixed point.
    sws_setColorspaceDetails(scale, bt709, 0, bt709, 1, 0, 1 << 16, 1 << 16);
    std::vector<uint8_t> rgb((size_t)frame->width * frame->height * 3);
    uint8_t *planes[1] = {rgb.data()};
    int strides[1] = {frame->width * 3};
    sws_scale(scale, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scale);
    return rgb;
}

// Opens a decoder for a stream.
AVCodecContext *openDecoder(const AVStream *stream)
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext *context = avcodec_alloc_context3(codec);
    // Must come before the decoder is opened: in an MP4 the H.264 and AAC set-up data is kept with
    // the stream, not in the packets.
    avcodec_parameters_to_context(context, stream->codecpar);
    // Reports a failure without leaving the function, as it returns a value. The caller owns the
    // context and frees it.
    EXPECT_EQ(avcodec_open2(context, codec, nullptr), 0);
    return context;
}

// Takes every frame a decoder has ready into the file's counts.
void drainDecoder(AVCodecContext *context, AVFrame *frame, VideoFile *video)
{
    // A packet may give no frame, one or several. The loop ends on any result but 0, both when the
    // decoder wants more input and when it is finished.
    while (avcodec_receive_frame(context, frame) == 0) {
        if (context->codec_type == AVMEDIA_TYPE_VIDEO) {
            // The old value is tested, so the first frame alone is converted. Decoders hand frames
            // out in display order, so this is the earliest picture and not merely the first one
            // stored.
            if (video->frames++ == 0) {
                video->firstFrame = toRgb(frame);
            }
        } else {
            video->audioSamples += frame->nb_samples;
        }
    }
}

// Decodes the whole file.
VideoFile readVideo(const std::string &path)
{
    VideoFile video;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) {
        return video;
    }
    avformat_find_stream_info(format, nullptr);
    video.opened = true;
    // A negative index means there is no such stream. The muted capture relies on this for its
    // sound.
    int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Slot 0 is for the picture and slot 1 for the sound; a slot stays null when its stream is
    // absent.
    AVCodecContext *decoders[2] = {};
    if (videoIndex >= 0) {
        AVStream *stream = format->streams[videoIndex];
        decoders[0] = openDecoder(stream);
        video.videoCodec = avcodec_get_name(stream->codecpar->codec_id);
        video.width = stream->codecpar->width;
        video.height = stream->codecpar->height;
        // The duration counts units of the stream's time base: 45 units of 1/30 s would be 1.5 s.
        video.videoSeconds = stream->duration * av_q2d(stream->time_base);
    }
    if (audioIndex >= 0) {
        AVStream *stream = format->streams[audioIndex];
        decoders[1] = openDecoder(stream);
        video.audioCodec = avcodec_get_name(stream->codecpar->codec_id);
        video.sampleRate = stream->codecpar->sample_rate;
    }
    AVPacket *packet = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    while (av_read_frame(format, packet) == 0) {
        // Packets of both streams come interleaved. A packet's index is not negative, so an absent
        // stream matches nothing and a packet of any further stream gets null and is skipped.
        AVCodecContext *decoder = packet->stream_index == videoIndex ? decoders[0]
                                  : packet->stream_index == audioIndex ? decoders[1] : nullptr;
        // Emptying the decoder after each packet keeps room for the next one; a full decoder would
        // refuse it and its frames would be missing from the counts.
        if (decoder && avcodec_send_packet(decoder, packet) == 0) {
            drainDecoder(decoder, frame, &video);
        }
        // The same packet is filled again in the next round, so its data has to be released first.
        av_packet_unref(packet);
    }
    for (AVCodecContext *decoder : decoders) {
        if (decoder) {
            // A null packet tells the decoder that the input is over, and it then gives out the
            // frames it still holds back for reordering. Without this the frame count could come
            // out short.
            avcodec_send_packet(decoder, nullptr);
            drainDecoder(decoder, frame, &video);
            // Clears the loop's own copy of the pointer. The array still holds the old values, so
            // the decoders must not be used after this loop.
            avcodec_free_context(&decoder);
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return video;
}

// Reads a PNG as RGB rows, top first.
std::vector<uint8_t> readPngRgb(const std::string &path, int *width, int *height)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    // On failure the sizes are left as they were, so the caller has to set them to 0 beforehand to
    // notice it.
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format set just above, three bytes a pixel, and has to be taken
    // after it.
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    *width = (int)image.width;
    *height = (int)image.height;
    return rgb;
}

// A demo tree with the engine above and the bundled music.
void makeDemo(DemoTree &tree)
{
    tree.write("data/js/engine.js", ENGINE);
    // The engine script draws the picture itself, so the scene file may be empty. The failure test
    // later puts an Effect of its own in it.
    tree.write("data/js/scene.js", "");
    fs::create_directories(tree.path("data/music"));
    fs::copy_file(fs::path(SOURCE_DIR) / "data/music/harbor.ogg", tree.path("data/music/harbor.ogg"));
}

TEST(CaptureVideo, OneFileHoldsTheFramesAndTheMusicOfTheRange)
{
    if (!captureVideoAvailable()) {
        GTEST_SKIP() << "this build has no MP4 writer";
    }
    DemoTree tree;
    makeDemo(tree);
    std::vector<std::string> range = {"--noMenu", "--resolution", "128x72", "--captureFps", "30", "--captureEnd",
                                      "0:01.5"};
    // Both captures share the same range and rate, so their first frames show the same moment and
    // can be compared.
    std::vector<std::string> toVideo = range, toFrames = range;
    toVideo.insert(toVideo.end(), {"--capture", tree.path("out/demo.mp4")});
    toFrames.insert(toFrames.end(), {"--capture", tree.path("frames")});
    DemoResult video = tree.run(toVideo, 120);
    ASSERT_EQ(video.status, 0) << video.output;
    EXPECT_EQ(countOccurrences(video.output, "Capture: video '" + tree.path("out/demo.mp4") + "' written: 45 frames"), 1)
        << video.output;
    EXPECT_EQ(video.output.find("ffmpeg -framerate"), std::string::npos) << "no second command to run";
    // The folder is compared as a whole, so any extra file left beside the video fails the check,
    // whatever its name.
    EXPECT_EQ(std::vector<std::string>({"demo.mp4"}),
              [&] {
                  std::vector<std::string> names;
                  for (const auto &entry : fs::directory_iterator(tree.path("out"))) {
                      names.push_back(entry.path().filename().generic_string());
                  }
                  return names;
              }())
        << "the music and the temporary file are gone";
    DemoResult frames = tree.run(toFrames, 120);
    ASSERT_EQ(frames.status, 0) << frames.output;
    std::vector<std::string> again = range;
    // Written under another name, so the comparison also shows that the path does not get into the
    // file.
    again.insert(again.end(), {"--capture", tree.path("again.mp4")});
    ASSERT_EQ(tree.run(again, 120).status, 0);
    EXPECT_TRUE(readFileBytes(tree.path("out/demo.mp4")) == readFileBytes(tree.path("again.mp4")))
        << "two captures of a demo are the same file";

    VideoFile file = readVideo(tree.path("out/demo.mp4"));
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.videoCodec, "h264");
    EXPECT_EQ(file.audioCodec, "aac");
    EXPECT_EQ(file.width, 128);
    EXPECT_EQ(file.height, 72);
    EXPECT_EQ(file.frames, 45);
    EXPECT_NEAR(file.videoSeconds, 1.5, 1e-6);
    EXPECT_EQ(file.sampleRate, 44100);
    // AAC holds whole frames of 1024 samples, so the length cannot fit exactly: 1.5 s are 66150
    // samples, while 65 frames hold 66560, which is 410 more.
    EXPECT_NEAR((double)file.audioSamples, 1.5 * 44100, AAC_FRAME) << "the music of the range, not more";

    // Zero beforehand, since a PNG that cannot be read leaves them unchanged and the size checks
    // must then fail.
    int width = 0, height = 0;
    std::vector<uint8_t> png = readPngRgb(tree.path("frames/frame_00000.png"), &width, &height);
    ASSERT_EQ(width, 128);
    ASSERT_EQ(height, 72);
    // Guards the loop below, which uses one index for both pictures.
    ASSERT_EQ(file.firstFrame.size(), png.size());
    double difference = 0;
    for (size_t i = 0; i < png.size(); i++) {
        difference += std::abs((int)png[i] - (int)file.firstFrame[i]);
    }
    // The mean over all 128 * 72 * 3 = 27648 channel values. Single pixels at the edge of the blue
    // corner may differ by more.
    EXPECT_LT(difference / (double)png.size(), MAX_MEAN_DIFFERENCE);
    // The blue corner sits bottom left in both: the picture is the right way up.
    const uint8_t *corner = &file.firstFrame[((size_t)(height - 3) * width + 3) * 3];
    // Three rows above the bottom is row 69, well inside the corner's rows 54 to 71. The bounds
    // are wide because the codec changes even flat colours a little.
    EXPECT_LT(corner[0], 40);
    EXPECT_GT(corner[2], 200);
}

// H.264 with halved colour planes needs even sides, so 65x37 becomes 66x38. The name ending in
// .MP4 shows that the case of the extension does not matter.
TEST(CaptureVideo, AnOddSizeIsPaddedAndAMutedDemoHasNoSound)
{
    if (!captureVideoAvailable()) {
        GTEST_SKIP() << "this build has no MP4 writer";
    }
    DemoTree tree;
    makeDemo(tree);
    DemoResult result = tree.run({"--noMenu", "--muteSound", "--resolution", "65x37", "--captureFps", "10",
                                  "--captureEnd", "0:01", "--captureQuality", "30", "--capture",
                                  tree.path("odd.MP4")},
                                 120);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("quality 30), no sound"), std::string::npos) << result.output;
    VideoFile file = readVideo(tree.path("odd.MP4"));
    EXPECT_EQ(file.width, 66);
    EXPECT_EQ(file.height, 38);
    EXPECT_EQ(file.frames, 10);
    EXPECT_EQ(file.audioCodec, "");
}

// There is no skip for a build without the MP4 writer, as these refusals are expected in every
// build. The values are one past either end of the range, a number with text behind it and an
// empty one; the last two cases are valid numbers without a video to use them.
TEST(CaptureVideo, QualityIsAWholeNumberInRangeForAVideoOnly)
{
    DemoTree tree;
    makeDemo(tree);
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--capture", tree.path("a.mp4"), "--captureQuality", "52"}, "Invalid capture quality '52'"},
        {{"--capture", tree.path("a.mp4"), "--captureQuality", "-1"}, "Invalid capture quality '-1'"},
        {{"--capture", tree.path("a.mp4"), "--captureQuality", "20x"}, "Invalid capture quality '20x'"},
        {{"--capture", tree.path("a.mp4"), "--captureQuality", ""}, "Invalid capture quality ''"},
        {{"--capture", tree.path("frames"), "--captureQuality", "20"}, "--captureQuality is for --capture FILE.mp4"},
        {{"--captureQuality", "20"}, "--captureQuality needs --capture FILE.mp4"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> arguments = {"--noMenu"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        DemoResult result = tree.run(arguments, 30);
        // Each refusal must be the reason the run stops, so the status, the single message and the
        // absent file are checked together.
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_EQ(countOccurrences(result.output, c.line), 1) << result.output;
        EXPECT_FALSE(fs::exists(tree.path("a.mp4")));
    }
}

// Runs the demo with its files capped at a size (as on a nearly full disk, the write past the cap
// fails; the signal it raises is ignored, as a full disk raises none).
DemoResult runWithFileCap(const DemoTree &tree, const std::vector<std::string> &arguments, rlim_t bytes)
{
    struct rlimit before;
    getrlimit(RLIMIT_FSIZE, &before);
    // Only the soft limit is lowered. The hard one stays, so the old value can be set back without
    // special rights.
    struct rlimit capped = before;
    capped.rlim_cur = bytes;
    // The limit holds for the calling process as well and is passed on to the programs it starts,
    // so the test must write its own files before or after this function, not during it.
    setrlimit(RLIMIT_FSIZE, &capped);
    // By default this signal ends the process. An ignored signal stays ignored in a started
    // program, so there the write returns an error that the program can report.
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    DemoResult result = tree.run(arguments, 120);
    // Both settings belong to the whole test process, so leaving them changed would affect the
    // tests that run later.
    signal(SIGXFSZ, handler);
    setrlimit(RLIMIT_FSIZE, &before);
    return result;
}

// A video that cannot be made whole never replaces the file at its path: the music that does not fit,
// the video that does not fit, and a path that is a folder (refused before a frame is drawn).
TEST(CaptureVideo, AFailedVideoKeepsTheFileThatWasThere)
{
    if (!captureVideoAvailable()) {
        GTEST_SKIP() << "this build has no MP4 writer";
    }
    // 98304 bytes. Two seconds of 44.1 kHz stereo music in 16 bits are 2 * 44100 * 4 = 352800
    // bytes, well above it.
    constexpr rlim_t CAP = 96 * 1024;  // above the log, below the music of two seconds and the noisy video
    DemoTree tree;
    makeDemo(tree);
    // Random rectangles every frame: a video far larger than the cap.
    tree.write("data/js/noise.js", "var Effect = { init: function (n) {}, deinit: function (n) {},\n"
                                   " run: function (n) { for (var i = 0; i < 200; i++) {\n"
                                   "  glColor3f(Math.random(), Math.random(), Math.random());\n"
                                   "  var x = Math.random() * 2 - 1, y = Math.random() * 2 - 1;\n"
                                   "  glRectf(x, y, x + 0.1, y + 0.1); } } };\n");
    const std::string earlier = "an earlier video the author keeps\n";
    tree.write("videos/demo.mp4", earlier);
    // The inner folder makes it visible if the refused run removed or replaced the folder.
    fs::create_directories(tree.path("videos/folder.mp4/inside"));
    // The order matters: the second case overwrites the scene script and nothing puts it back, so
    // the music case with its plain picture has to come first. The second is muted, so that the
    // music cannot fail before the video does.
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        rlim_t cap;
        std::string line;
    } cases[] = {
        {"the music does not fit", {"--resolution", "128x72"}, CAP,
         "Capture incomplete: the video '" + tree.path("videos/demo.mp4") + "' was not made: the music "},
        {"the video does not fit", {"--resolution", "640x360", "--muteSound"}, CAP,
         "the video '" + tree.path("videos/demo.mp4") + "' was not written (the ERROR line above says why); "
         "the file that was there is kept as it was."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "the video does not fit") {
            // Swaps the plain colours, which compress to very little, for the noise that outgrows
            // the cap.
            tree.write("data/js/scene.js", readFileBytes(tree.path("data/js/noise.js")));
        }
        std::vector<std::string> arguments = {"--noMenu", "--captureFps", "30", "--captureEnd", "0:02", "--capture",
                                              tree.path("videos/demo.mp4")};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        DemoResult result = runWithFileCap(tree, arguments, c.cap);
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_EQ(countOccurrences(result.output, c.line), 1) << result.output;
        EXPECT_NE(result.output.find("the file that was there is kept"), std::string::npos) << result.output;
        // Checked after each case, so a loss is put down to the run that caused it.
        EXPECT_EQ(readFileBytes(tree.path("videos/demo.mp4")), earlier);
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(tree.path("videos"))) {
            names.push_back(entry.path().filename().generic_string());
        }
        // Directory order is unspecified, and the comparison below needs a fixed one.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, std::vector<std::string>({"demo.mp4", "folder.mp4"})) << "no temporary file is left";
    }
    // Runs without the cap, so the refusal can come only from the path being a folder.
    DemoResult folder = tree.run({"--noMenu", "--captureEnd", "0:01", "--capture", tree.path("videos/folder.mp4")});
    EXPECT_EQ(folder.status, 1) << folder.output;
    EXPECT_EQ(countOccurrences(folder.output, "--capture '" + tree.path("videos/folder.mp4") + "' refused: it is a folder"),
              1)
        << folder.output;
    EXPECT_EQ(folder.output.find("Capture: frame"), std::string::npos) << "refused before a frame is drawn";
    // Still there with its content, so the refused run left the folder alone.
    EXPECT_TRUE(fs::is_directory(tree.path("videos/folder.mp4/inside")));
}

}  // namespace
