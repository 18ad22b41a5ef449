// Offline capture of the bundled demo at 1280x720 and 60 frames per second, against the demo's
// running time, and the share of a captured frame that goes to reading back and to encoding; and the
// way to a video in two steps (PNG frames, then ffmpeg) against one (--capture FILE.mp4).
// Run from the build tree under a display: tools/dev/with-display.sh build/release/bench/captureBench
#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/capture/captureEncoder.h"

namespace {

const char CAPTURE_DIR[] = "/tmp/demoengine-capture-bench";

// The figures the capture prints in its summary line.
struct Summary {
    int frames = 0, threads = 0;
    double seconds = 0, demoSeconds = 0, ratio = 0, perFrame = 0, readback = 0, wait = 0, encode = 0;
};

// Runs the engine's capture of the bundled demo and reads its summary line.
Summary runCapture()
{
    std::string command = std::string("rm -rf ") + CAPTURE_DIR + " && SDL_AUDIODRIVER=dummy " DEMOENGINE_BINARY
                          " --noMenu --resolution 1280x720 --captureFps 60 --capture " + CAPTURE_DIR + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    Summary summary;
    char line[1024];
    while (pipe && fgets(line, sizeof(line), pipe)) {
        sscanf(line,
               "Capture: %d frames in %lf s for %lf s of demo (%lf times its running time); per frame %lf ms, "
               "read-back (with the driver finishing the frame) %lf ms, waiting for the encoders %lf ms; "
               "encoding %lf ms per frame on %d threads",
               &summary.frames, &summary.seconds, &summary.demoSeconds, &summary.ratio, &summary.perFrame,
               &summary.readback, &summary.wait, &summary.encode, &summary.threads);
    }
    if (pipe) {
        pclose(pipe);
    }
    return summary;
}

void BM_CaptureBundledDemo1280x720At60(benchmark::State &state)
{
    Summary summary;
    for (auto _ : state) {
        summary = runCapture();
    }
    if (summary.frames == 0) {
        state.SkipWithError("the capture printed no summary (is there a display?)");
        return;
    }
    state.counters["frames"] = summary.frames;
    state.counters["capture_s"] = summary.seconds;
    state.counters["demo_s"] = summary.demoSeconds;
    state.counters["capture_per_demo_time"] = summary.ratio;
    state.counters["frame_ms"] = summary.perFrame;
    state.counters["readback_share"] = summary.readback / summary.perFrame;
    state.counters["encode_wait_share"] = summary.wait / summary.perFrame;
    state.counters["encode_cpu_per_frame"] = summary.encode / summary.perFrame;
    state.counters["encoder_threads"] = summary.threads;
}
BENCHMARK(BM_CaptureBundledDemo1280x720At60)->Iterations(1)->Unit(benchmark::kSecond);

// One captured frame of the run above, as the BGRA rows the encoder takes.
CaptureFrame capturedFrame()
{
    CaptureFrame frame;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::string file = std::string(CAPTURE_DIR) + "/frame_00840.png";
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        return frame;
    }
    image.format = PNG_FORMAT_BGRA;
    frame.width = (int)image.width;
    frame.height = (int)image.height;
    frame.pixels.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, frame.pixels.data(), -(png_int_32)(image.width * 4), nullptr);
    frame.path = std::string(CAPTURE_DIR) + "/encoded.png";
    return frame;
}

// Encoding one 1280x720 frame of the demo on one thread, at the capture's zlib level.
void BM_EncodeOneFrame1280x720(benchmark::State &state)
{
    CaptureFrame frame = capturedFrame();
    if (frame.pixels.empty()) {
        state.SkipWithError("no captured frame to encode");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(captureWritePng(&frame));
    }
}
BENCHMARK(BM_EncodeOneFrame1280x720)->Unit(benchmark::kMillisecond);

// Runs a shell command; its wall seconds, with what it printed in output.
double timedCommand(const std::string &command, std::string *output)
{
    auto start = std::chrono::steady_clock::now();
    FILE *pipe = popen((command + " 2>&1").c_str(), "r");
    char line[4096];
    while (pipe && fgets(line, sizeof(line), pipe)) {
        *output += line;
    }
    if (pipe) {
        pclose(pipe);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char CAPTURE_COMMAND[] = "SDL_AUDIODRIVER=dummy " DEMOENGINE_BINARY
                               " --noMenu --resolution 1280x720 --captureFps 60 --capture ";

// The two-step way to a video: the PNG capture, then the ffmpeg command it prints.
void BM_VideoByPngCaptureAndFfmpeg1280x720At60(benchmark::State &state)
{
    double captureSeconds = 0, ffmpegSeconds = 0;
    for (auto _ : state) {
        std::string output;
        captureSeconds = timedCommand(std::string("rm -rf ") + CAPTURE_DIR + " && " + CAPTURE_COMMAND + CAPTURE_DIR,
                                      &output);
        size_t at = output.find("\nffmpeg -framerate");
        if (at == std::string::npos) {
            state.SkipWithError("the capture printed no ffmpeg command");
            return;
        }
        std::string command = output.substr(at + 1, output.find('\n', at + 1) - at - 1);
        command.replace(0, 6, "ffmpeg -y -loglevel error");
        std::string ignored;
        ffmpegSeconds = timedCommand(command, &ignored);
    }
    state.counters["png_capture_s"] = captureSeconds;
    state.counters["ffmpeg_s"] = ffmpegSeconds;
    state.counters["total_s"] = captureSeconds + ffmpegSeconds;
}
BENCHMARK(BM_VideoByPngCaptureAndFfmpeg1280x720At60)->Iterations(1)->Unit(benchmark::kSecond);

// The one-step way: the engine encodes the MP4 itself while it draws.
void BM_VideoByMp4Capture1280x720At60(benchmark::State &state)
{
    std::string file = std::string(CAPTURE_DIR) + ".mp4";
    double seconds = 0;
    for (auto _ : state) {
        std::string output;
        seconds = timedCommand(std::string("rm -f ") + file + " && " + CAPTURE_COMMAND + file, &output);
        if (output.find("Capture: video '") == std::string::npos) {
            state.SkipWithError("the capture wrote no video (is there a display, and FFmpeg?)");
            return;
        }
    }
    state.counters["total_s"] = seconds;
}
BENCHMARK(BM_VideoByMp4Capture1280x720At60)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
