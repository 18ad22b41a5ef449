/*
 * Renders a range of the demo frame by frame into numbered PNG files or one MP4, together with the
 * matching stretch of music. The captureSet functions store the options in one static record,
 * captureCheckArguments and then captureCheckRange validate them and work out the frame numbers,
 * and captureRun does the work. For each frame the clock is fixed at that frame's time and the
 * demo drawn; the hook captureFrameDrawn reads the picture and passes on whichever frame the
 * read-back has ready. Frames still held there are flushed after the loop. Trouble during the run
 * sets capture.failed, which becomes the exit status.
 */
#include "system/capture/capture.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "scene_globals.h"
#include "system/audio/musicExport.h"
#include "system/audio/sound.h"
#include "system/capture/captureEncoder.h"
#include "system/capture/captureReadback.h"
#include "system/capture/captureVideo.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/io/fileSystem.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/player/frameTimes.h"
#include "system/player/player.h"
#include "system/rocket/synceditor.h"
#include "system/timer/threadClock.h"
#include "system/timer/timer.h"
#include "system/ui/input/inputSdl.h"
#include "system/ui/window/window.h"
#include "system/ui/window/windowSdl.h"

constexpr double PROGRESS_INTERVAL_SECONDS = 1.0;  // wall time between progress lines
// Without it a range meant to be 280 frames that computes as 280.0000004 would round up to 281.
constexpr double FRAME_COUNT_TOLERANCE = 1e-6;     // frames of rounding forgiven when counting the range
constexpr const char *FRAME_NAME_FORMAT = "frame_%05d.png";
constexpr const char *SCRIPT_FAILED =
    "a script raised an error during the capture (the ERROR lines above say where): the frames may lack what it draws";

// Math.random of the script interpreter starts from a different seed in every process; while capturing
// it draws from a fixed-seed generator instead (Park and Miller's, exact in double arithmetic).
constexpr const char *CAPTURE_SEEDED_RANDOM =
    "Math.random = (function () { var seed = 1;"
    " return function () { seed = (seed * 16807) % 2147483647; return (seed - 1) / 2147483646; }; })();";

// A steady clock, so that setting the system time during a capture cannot disturb the measured
// durations.
typedef std::chrono::steady_clock WallClock;

// The state shared by the whole module: options first, then what captureCheckRange derives from
// them, then the results of the run. The default values here are also what captureReset restores.
static struct {
    std::string directory;
    int requested = 0;
    int fps = CAPTURE_DEFAULT_FPS;
    int fpsGiven = 0;
    float end = TIME_NONE;  // --captureEnd, or none
    // Demo time in seconds of frame 0 of the whole capture, also when only a part is drawn;
    // negative starts become 0.
    float start = 0;
    int frameCount = 0;    // frames this run draws
    int firstFrame = 0;    // number of its first frame in the whole capture
    int part = 0, parts = 0;  // --capturePart; parts 0: the whole capture
    int framesRead = 0;  // frames handed to the read-back so far
    // Once set it stays set until captureReset; later steps only add to it.
    int failed = 0;
    int stoppedByUser = 0;
    int scriptFailed = 0;  // a script raised an error during the run: its frames may lack what it draws
    std::string musicProblem;  // why there is no music.wav when there should be one
    // Wall time spent in captureFrameDrawn, without handing the finished frame on.
    double readbackSeconds = 0;
    WallClock::time_point lastProgress;
    int video = 0;           // --capture FILE.mp4: one video file instead of PNG frames
    std::string videoPath;
    int quality = CAPTURE_VIDEO_DEFAULT_QUALITY;
    int qualityGiven = 0;
} capture;

// Returns the path of frame number index.
static std::string framePath(int index)
{
    char name[32];
    snprintf(name, sizeof(name), FRAME_NAME_FORMAT, index);
    return capture.directory + "/" + name;
}

// Quotes a text for a POSIX shell.
static std::string shellQuote(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
        // quote added and the text reopened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

void captureReset()
{
    capture = {};
}

int captureSetDirectory(const char *directory)
{
    if (!directory[0]) {
        debugLog(LOG_ERROR, "Invalid capture directory '': expected the directory the frames go to");
        return 0;
    }
    capture.directory = directory;
    // Done before the ending is tested, so "clip.mp4/" still counts as a video. A lone "/" is
    // kept, as it names the root directory.
    while (capture.directory.size() > 1 && capture.directory.back() == '/') {
        capture.directory.pop_back();
    }
    // NOTE: the ending decides: FILE.mp4 is one video, anything else a directory of PNG frames.
    capture.video = fileNameEndsWith(capture.directory.c_str(), CAPTURE_VIDEO_ENDING);
    if (capture.video) {
        capture.videoPath = capture.directory;
        size_t slash = capture.videoPath.rfind('/');
        // For a video, directory becomes the folder that holds it, which prepareDirectory later
        // probes: "out/clip.mp4" gives "out", "clip.mp4" gives "." and "/clip.mp4" gives "/".
        capture.directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : capture.videoPath.substr(0, slash));
    }
    capture.requested = 1;
    return 1;
}

// Reads a whole number of decimal digits only; -1 for anything else.
static long strictWhole(const char *text, size_t length)
{
    // Nine digits at most, so the value stays below 1000000000 and fits a 32-bit long. As no sign
    // is accepted, -1 cannot be mistaken for a number read.
    if (length == 0 || length > 9) {
        return -1;
    }
    long value = 0;
    for (size_t i = 0; i < length; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int captureSetQuality(const char *value)
{
    char *end = nullptr;
    // strtol would skip blanks and accept a sign, hence the test of the first character. When that
    // fails, end stays null, so the range tests below must turn -1 away before *end is read.
    long quality = value[0] >= '0' && value[0] <= '9' ? strtol(value, &end, 10) : -1;
    if (quality < CAPTURE_VIDEO_MIN_QUALITY || quality > CAPTURE_VIDEO_MAX_QUALITY || *end != '\0') {
        debugLog(LOG_ERROR, "Invalid capture quality '%s': expected a whole number from %d (best) to %d", value,
                 CAPTURE_VIDEO_MIN_QUALITY, CAPTURE_VIDEO_MAX_QUALITY);
        return 0;
    }
    capture.quality = (int)quality;
    capture.qualityGiven = 1;
    return 1;
}

int captureSetFps(const char *value)
{
    // Digits only: no blanks, no sign, nothing after them.
    long fps = strictWhole(value, strlen(value));
    if (fps < CAPTURE_MIN_FPS || fps > CAPTURE_MAX_FPS) {
        debugLog(LOG_ERROR, "Invalid capture rate '%s': expected whole frames per second from %d to %d", value,
                 CAPTURE_MIN_FPS, CAPTURE_MAX_FPS);
        return 0;
    }
    capture.fps = (int)fps;
    capture.fpsGiven = 1;
    return 1;
}

int captureSetEnd(const char *value)
{
    float end = convertTimeToSecondsStrict(value);
    if (end < 0) {
        debugLog(LOG_ERROR, "Invalid capture end '%s': expected a time such as 0:28 or 1:02.5", value);
        return 0;
    }
    capture.end = end;
    return 1;
}

int captureSetPart(const char *value)
{
    const char *slash = strchr(value, '/');
    // "2/4" gives part 2 of 4. Without a slash both numbers become -1 and are refused, and so is
    // "1/2/3", because "2/3" is not all digits.
    long part = slash ? strictWhole(value, (size_t)(slash - value)) : -1;
    long parts = slash ? strictWhole(slash + 1, strlen(slash + 1)) : -1;
    if (part < 0 || parts < 1 || parts > CAPTURE_MAX_PARTS || part >= parts) {
        debugLog(LOG_ERROR, "Invalid capture part '%s': expected K/N with N from 1 to %d and K from 0 to N - 1",
                 value, CAPTURE_MAX_PARTS);
        return 0;
    }
    capture.part = (int)part;
    capture.parts = (int)parts;
    return 1;
}

int captureIsRequested()
{
    return capture.requested;
}

// Creates the directory when missing and writes a probe file into it; 1, or 0 after a log line.
static int prepareDirectory()
{
    const char *directory = capture.directory.c_str();
    if (directoryCreate(directory) != 0) {
        debugLog(LOG_ERROR, "Capture directory '%s' cannot be created: %s", directory, strerror(errno));
        return 0;
    }
    // Creating a real file shows before any frame is drawn whether the directory can be written,
    // instead of at the first frame saved.
    std::string probe = capture.directory + "/.capture-probe";
    FILE *file = fopen(probe.c_str(), "wb");
    if (!file) {
        debugLog(LOG_ERROR, "Capture directory '%s' cannot be written: %s", directory, strerror(errno));
        return 0;
    }
    fclose(file);
    remove(probe.c_str());
    return 1;
}

int captureCheckArguments(float start, int toolMode, int splineEditorMode)
{
    // Without --capture the options that depend on it are errors; with none of them given this
    // succeeds and touches nothing on disk.
    if (!capture.requested) {
        if (capture.fpsGiven || capture.end != TIME_NONE) {
            debugLog(LOG_ERROR, "--captureFps and --captureEnd need --capture DIR");
            return 0;
        }
        if (capture.qualityGiven) {
            debugLog(LOG_ERROR, "--captureQuality needs --capture FILE.mp4");
            return 0;
        }
        if (capture.parts) {
            debugLog(LOG_ERROR, "--capturePart needs --capture DIR");
            return 0;
        }
        return 1;
    }
    if (capture.parts && capture.video) {
        debugLog(LOG_ERROR, "--capturePart writes PNG frames; a FILE.mp4 is made in one run");
        return 0;
    }
    if (capture.qualityGiven && !capture.video) {
        debugLog(LOG_ERROR, "--captureQuality is for --capture FILE.mp4; PNG frames are lossless");
        return 0;
    }
    if (capture.video && !captureVideoAvailable()) {
        debugLog(LOG_ERROR, "--capture '%s' refused: this build has no MP4 writer (FFmpeg is not built in); "
                 "capture to a directory of PNG frames instead", capture.videoPath.c_str());
        return 0;
    }
    struct stat target;
    // A path that does not exist makes stat fail, which is fine for a video still to be written;
    // an existing ordinary file is accepted too.
    if (capture.video && stat(capture.videoPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        debugLog(LOG_ERROR, "--capture '%s' refused: it is a folder; give the name of the video file to write",
                 capture.videoPath.c_str());
        return 0;
    }
    if (toolMode || splineEditorMode) {
        debugLog(LOG_ERROR, "--capture plays the demo on its own clock; it cannot run with %s",
                 toolMode ? "--tool" : "--splineEditor");
        return 0;
    }
    capture.start = start > 0 ? start : 0;
    // Only an end given on the command line can be compared yet; the demo's own end time arrives
    // with captureCheckRange.
    if (capture.end != TIME_NONE && capture.end <= capture.start) {
        debugLog(LOG_ERROR, "Capture end %.3f is not after its start %.3f", capture.end, capture.start);
        return 0;
    }
    // The last step, because it changes the disk: a refused set of options leaves no new directory
    // behind.
    return prepareDirectory();
}

int captureCheckRange(float start, float demoEnd)
{
    if (!capture.requested) {
        return 1;
    }
    // The start is taken again from the argument and replaces the one stored by
    // captureCheckArguments, so the order is checked once more below.
    capture.start = start > 0 ? start : 0;
    // --captureEnd wins over the demo's own end. A negative result means that neither was given.
    float end = capture.end != TIME_NONE ? capture.end : demoEnd;
    if (end < 0) {
        debugLog(LOG_ERROR, "The demo sets no end time; give the capture one with --captureEnd");
        return 0;
    }
    if (end <= capture.start) {
        debugLog(LOG_ERROR, "Capture end %.3f is not after its start %.3f", end, capture.start);
        return 0;
    }
    // Kept as a double until the limit has been checked, so a huge range cannot overflow the
    // conversion to int.
    double frames = ((double)end - capture.start) * capture.fps;
    if (frames > CAPTURE_MAX_FRAMES) {
        debugLog(LOG_ERROR, "Capture of %.0f frames refused: at most %.0f frames; give a nearer --captureEnd", frames,
                 CAPTURE_MAX_FRAMES);
        return 0;
    }
    // A started frame counts as a whole one: 2.01 s at 60 frames/s is 120.6, so 121 frames are
    // drawn.
    capture.frameCount = (int)ceil(frames - FRAME_COUNT_TOLERANCE);
    if (capture.parts) {
        int64_t total = capture.frameCount;
        // Each part ends where the next begins, so the parts cover the range without gaps or
        // repeats: 10 frames in 3 parts start at 0, 3 and 6 and hold 3, 3 and 4 frames. With more
        // parts than frames some parts are empty. The products are 64-bit to avoid overflow.
        capture.firstFrame = (int)(total * capture.part / capture.parts);
        capture.frameCount = (int)(total * (capture.part + 1) / capture.parts) - capture.firstFrame;
    }
    // Reached only by an accepted capture, so ordinary playing keeps the interpreter's own
    // generator. The first number is 16806 / 2147483646, about 0.0000078, and the result stays
    // below 1 because the seed is at most 2147483646.
    jsEvalString(CAPTURE_SEEDED_RANDOM);
    return 1;
}

// Returns where the music of the range goes: beside the frames, or beside the video until it is encoded.
static std::string musicPath()
{
    return capture.video ? capture.videoPath + CAPTURE_VIDEO_MUSIC_SUFFIX : capture.directory + "/" + CAPTURE_MUSIC_FILE;
}

// The demo time of frame number index of the whole capture.
static double frameTime(int index)
{
    // Computed from the index instead of adding up steps, so rounding does not build up and a part
    // draws a frame at the same time as the whole capture would. With a start of 2 s and 60
    // frames/s, frame 90 is at 3.5 s.
    return capture.start + (double)index / capture.fps;
}

// Writes the music of the captured range beside the frames; 1 when written, 0 when there is none.
static int writeMusic()
{
    const char *music = getPlaylistMusic();
    // A muted sound or a demo without music is a normal silent capture and does not set failed.
    if (soundIsMute() || !music) {
        printf("Capture: no music (%s).\n", music ? "sound muted" : "the demo names none");
        return 0;
    }
    std::string target = musicPath();
    double from = frameTime(capture.firstFrame);
    // The time of the first frame after this run, so the music lasts as long as the frames are
    // shown: 120 frames at 60 frames/s need exactly 2 s.
    double to = frameTime(capture.firstFrame + capture.frameCount);
    const char *source = getFilePath(music);
    if (!musicExportSpan(source, target.c_str(), from, to)) {
        capture.failed = 1;
        // Opened only to choose the explanation: a file that opens had a decoding or writing
        // problem, one that does not is reported with the system's reason.
        FILE *file = fopen(source, "rb");
        capture.musicProblem = std::string("the music '") + music + "' " +
                               (file ? "could not be decoded or written into it (the ERROR line above says why)"
                                     : std::string("cannot be read: ") + strerror(errno));
        if (file) {
            fclose(file);
        }
        return 0;
    }
    return 1;
}

// Prints a progress line at most once per interval, and for the last frame.
static void printProgress(int done, WallClock::time_point begin)
{
    WallClock::time_point now = WallClock::now();
    // The last frame gets its line whatever the interval, so the output ends with the full count.
    if (done < capture.frameCount &&
        std::chrono::duration<double>(now - capture.lastProgress).count() < PROGRESS_INTERVAL_SECONDS) {
        return;
    }
    capture.lastProgress = now;
    double elapsed = std::chrono::duration<double>(now - begin).count();
    double rate = elapsed > 0 ? done / elapsed : 0;
    // Assumes the average speed so far continues: 300 of 1200 frames in 10 s is 30 frames/s, which
    // leaves 30 s. The zero tests avoid dividing by a time too short to measure.
    double left = rate > 0 ? (capture.frameCount - done) / rate : 0;
    printf("Capture: frame %d/%d, %.1f frames/s, %.0f s left\n", done, capture.frameCount, rate, left);
    fflush(stdout);
}

// Hands a read-back frame to the PNG encoders or to the video writer.
static void submitFrame(CaptureFrame *frame)
{
    if (capture.video) {
        captureVideoSubmit(frame);
    } else {
        captureEncoderSubmit(frame);
    }
}

// Installed by captureRun as the window's before-swap hook, since the back buffer's content is no
// longer defined after a swap. It saves and restores the GL bindings it changes, so scripts find
// them as they left them.
void captureFrameDrawn()
{
    auto start = WallClock::now();
    GLint framebuffer = 0, readBuffer = GL_BACK;
    if (openGlGroupLoaded(GL_GROUP_FBO)) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &framebuffer);
        // The read buffer belongs to the bound framebuffer, so the window's must be bound before
        // its read buffer is queried and set. The restoring below runs in the opposite order for
        // the same reason.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    CaptureFrame *frame = capture.video ? captureVideoTakeFrame() : captureEncoderTakeFrame();
    // Numbers count within the whole capture: if a part starts at frame 3, its first file is
    // frame_00003.png. The path travels with the frame, so a picture that comes out of the
    // read-back later still gets its own name.
    frame->path = framePath(capture.firstFrame + capture.framesRead++);
    CaptureFrame *ready = captureReadbackPush(frame);
    glReadBuffer((GLenum)readBuffer);
    if (openGlGroupLoaded(GL_GROUP_FBO)) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, (GLuint)framebuffer);
    }
    capture.readbackSeconds += std::chrono::duration<double>(WallClock::now() - start).count();
    // Null means that no picture is ready yet; captureRun's flush collects what remains after the
    // last frame.
    if (ready) {
        submitFrame(ready);
    }
}

// Removes frames numbered from first on that an earlier, longer capture left in the directory.
static void removeStaleFrames(int first)
{
    int removed = 0;
    // Stops at the first number that cannot be removed, normally the first missing one. After 120
    // new frames over 150 old ones, files 120 to 149 go.
    while (remove(framePath(first + removed).c_str()) == 0) {
        removed++;
    }
    if (removed > 0) {
        printf("Capture: removed %d frames of an earlier, longer capture.\n", removed);
    }
}

// Prints the command that joins the frames and the music into a video.
static void printVideoCommand(int withMusic)
{
    // %05d is meant for ffmpeg, which fills in the frame numbers itself. It reaches printf only as
    // an argument, so it is printed unchanged.
    std::string frames = shellQuote(capture.directory + "/frame_%05d.png");
    std::string music = withMusic ? " -i " + shellQuote(capture.directory + "/" + CAPTURE_MUSIC_FILE) : "";
    std::string audio = withMusic ? " -c:a aac -b:a 192k" : "";
    // yuv420p needs even sides, so the pad filter rounds odd ones up: a width of 1365 becomes
    // 1366.
    printf("Capture: make the video with:\nffmpeg -framerate %d -i %s%s -c:v libx264 -pix_fmt yuv420p -crf 18%s "
           "-vf 'pad=ceil(iw/2)*2:ceil(ih/2)*2' %s\n",
           capture.fps, frames.c_str(), music.c_str(), audio.c_str(),
           shellQuote(capture.directory + "/video.mp4").c_str());
}

// Draws the frames of the range on the fixed clock; returns how many were drawn.
static int drawFrames(WallClock::time_point begin)
{
    for (int i = 0; i < capture.frameCount; i++) {
        // Checked before a frame is begun, so i is the number of frames completely drawn when the
        // user stops.
        if (inputPollEvents()) {
            printf("Capture stopped by the user after %d of %d frames.\n", i, capture.frameCount);
            capture.failed = capture.stoppedByUser = 1;
            return i;
        }
        if (captureEncoderFailed(nullptr, nullptr)) {
            capture.failed = 1;
            return i;
        }
        frameTimesBegin();
        // The time must be fixed before timerUpdate and the drawing, so that frame i shows its own
        // moment however long the previous one took to draw. With 60 frames/s, frame 30 of the
        // capture lies half a second after its start.
        timerSetFixedTime((float)frameTime(capture.firstFrame + i));
        timerUpdate();
        syncEditorUpdate();
        playerRefresh();
        printProgress(i + 1, begin);
    }
    return capture.frameCount;
}

// Names the thread CPU clock's tick when it is too coarse to time one frame's phases.
static std::string coarseClockNote()
{
    double tick = threadClockResolution();
    // With a fine clock the note is left out. With a coarse one a single phase may read as zero or
    // a full tick, so only the sums mean something.
    if (tick <= THREAD_CLOCK_COARSE_SECONDS) {
        return "";
    }
    char note[96];
    snprintf(note, sizeof(note), " (the CPU clock ticks every %.1f ms: these are sums over all frames)", 1000 * tick);
    return note;
}

// Prints what the capture took: the whole, and the read-back and encoding per frame.
static void printSummary(int frames, double seconds, int threads)
{
    double demoSeconds = (double)frames / capture.fps;
    // frames can be 0, after a stop before the first frame or for an empty part, so each average
    // guards its division.
    double perFrame = frames > 0 ? 1000.0 * seconds / frames : 0;
    double readback = frames > 0 ? 1000.0 * capture.readbackSeconds / frames : 0;
    double encodeSeconds = capture.video ? captureVideoEncodeSeconds() : captureEncoderEncodeSeconds();
    double waitSeconds = capture.video ? captureVideoWaitSeconds() : captureEncoderWaitSeconds();
    double encode = frames > 0 ? 1000.0 * encodeSeconds / frames : 0;
    double wait = frames > 0 ? 1000.0 * waitSeconds / frames : 0;
    printf("Capture: %d frames in %.2f s for %.2f s of demo (%.2f times its running time); per frame %.2f ms, "
           "read-back (with the driver finishing the frame) %.2f ms, waiting for the encoders %.2f ms; "
           "encoding %.2f ms per frame on %d threads\n",
           frames, seconds, demoSeconds, demoSeconds > 0 ? seconds / demoSeconds : 0, perFrame, readback, wait,
           encode, threads);
    FrameTime phases;
    int drawn = 0;
    frameTimesTotals(&phases, &drawn);
    // The phases are averaged over the count that the frame timer kept itself, not over frames.
    if (drawn > 0) {
        printf("Capture: per drawn frame, scripts %.2f ms, engine work %.2f ms, driver and swap (with the "
               "read-back) %.2f ms\n",
               1000 * phases.seconds[FRAME_PHASE_SCRIPTS] / drawn, 1000 * phases.seconds[FRAME_PHASE_ENGINE] / drawn,
               1000 * phases.seconds[FRAME_PHASE_SWAP] / drawn);
        printf("Capture: of which the main thread worked (its CPU time) scripts %.2f ms, engine work %.2f ms, "
               "driver and swap %.2f ms; the rest it waited%s\n",
               1000 * phases.workSeconds[FRAME_PHASE_SCRIPTS] / drawn,
               1000 * phases.workSeconds[FRAME_PHASE_ENGINE] / drawn,
               1000 * phases.workSeconds[FRAME_PHASE_SWAP] / drawn, coarseClockNote().c_str());
    }
}

// Says what a failed capture lacks: frames (which one could not be written, and why), music.wav (and why).
static void printIncomplete(int frames, int failures)
{
    std::string failure, missing;
    int written = 0;
    // Fetches both the text for the frame that failed and the number of files written; the count
    // is used in the cases without a failure too.
    captureEncoderFailed(&failure, &written);
    char text[160];
    // The first cause that applies is told: a failed write, then a stop by the user, then counts
    // that disagree. Otherwise the frames are complete and the trouble lies in the music or the
    // scripts.
    if (failures > 0) {
        debugLog(LOG_ERROR, "Capture frame %s", failure.c_str());
        snprintf(text, sizeof(text), "; the capture stopped there, after drawing %d of %d frames, and kept the %d "
                 "frames written", frames, capture.frameCount, written);
        missing = "frame " + failure + text;
    } else if (capture.stoppedByUser) {
        snprintf(text, sizeof(text), "stopped by the user after %d of %d frames, which are kept", frames,
                 capture.frameCount);
        missing = text;
    } else if (capture.framesRead != frames || written != frames) {
        snprintf(text, sizeof(text), "%d of %d frames were read back and %d written", capture.framesRead, frames,
                 written);
        missing = text;
    } else {
        snprintf(text, sizeof(text), "all %d frames were written", frames);
        missing = text;
    }
    // complete only chooses the joining words: with no failed write or stop, the missing music
    // follows with ", but". Clearing it there makes a script error after it follow with "; and".
    int complete = failures == 0 && !capture.stoppedByUser;
    if (!capture.musicProblem.empty()) {
        missing += std::string(complete ? ", but" : "; and") + " there is no " + CAPTURE_MUSIC_FILE + ": " +
                   capture.musicProblem;
        complete = 0;
    }
    if (capture.scriptFailed) {
        missing += std::string(complete ? ", but" : "; and") + " " + SCRIPT_FAILED;
    }
    printf("Capture incomplete: %s.\n", missing.c_str());
}

// Returns what becomes of a file already at the video's path when the video is not made.
static const char *earlierVideoFate()
{
    struct stat earlier;
    return stat(capture.videoPath.c_str(), &earlier) == 0 ? "; the file that was there is kept as it was" : "";
}

// Starts the video writer with the music written for it; 1, or 0 (the capture failed, the music is removed).
static int startVideo(int withMusic)
{
    std::string music = musicPath();
    // A problem is recorded only when the music should exist but could not be made, and writeMusic
    // has then set failed already. A silent demo passes this test and gets a video without sound.
    if (!capture.musicProblem.empty()) {
        // A video without its music is not the capture asked for: nothing is written over the target.
        printf("Capture incomplete: the video '%s' was not made: %s%s.\n", capture.videoPath.c_str(),
               capture.musicProblem.c_str(), earlierVideoFate());
        return 0;
    }
    if (captureVideoStart(capture.videoPath.c_str(), windowGetWidth(), windowGetHeight(), capture.fps,
                          capture.quality, withMusic ? music.c_str() : nullptr)) {
        return 1;
    }
    // No writer is left to use the music. In a silent capture there is normally no such file and
    // remove just fails, which is ignored.
    remove(music.c_str());
    capture.failed = 1;
    printf("Capture incomplete: the video '%s' could not be started (the ERROR line above says why)%s.\n",
           capture.videoPath.c_str(), earlierVideoFate());
    return 0;
}

// Completes the video, removes its music file and says what was written.
static void finishVideo(int frames, WallClock::time_point begin, int withMusic)
{
    int written = captureVideoFinish();
    // Comes after captureVideoFinish because the writer was given this file's path when it
    // started.
    remove(musicPath().c_str());
    capture.scriptFailed = jsHasReportedError();
    // Adds to what is already set, so a stop by the user still counts as a failure although its
    // video was completed.
    capture.failed |= !written || capture.framesRead != frames || capture.scriptFailed;
    printSummary(frames, std::chrono::duration<double>(WallClock::now() - begin).count(), 1);
    if (capture.failed && !written) {
        printf("Capture incomplete: %d of %d frames read; the video '%s' was not written (the ERROR line above "
               "says why)%s.\n",
               capture.framesRead, capture.frameCount, capture.videoPath.c_str(), earlierVideoFate());
    } else {
        // A video that exists but came from a stopped run or from scripts with errors is reported
        // here too, marked incomplete.
        printf("Capture%s: video '%s' written: %d frames at %d frames/s, H.264 (%s, quality %d)%s%s%s.\n",
               capture.failed ? " incomplete" : "", capture.videoPath.c_str(), frames, capture.fps,
               captureVideoEncoderName(), capture.quality, withMusic ? " and AAC sound" : ", no sound",
               capture.scriptFailed ? ", but " : "", capture.scriptFailed ? SCRIPT_FAILED : "");
    }
    fflush(stdout);
}

void captureRun()
{
    int threads = (int)std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown, which counts as one thread.
    threads = threads < 1 ? 1 : (threads > CAPTURE_ENCODER_MAX_THREADS ? CAPTURE_ENCODER_MAX_THREADS : threads);
    printf("Capture: %d frames of %dx%d at %d frames/s from %.3f s into '%s'\n", capture.frameCount,
           windowGetWidth(), windowGetHeight(), capture.fps, frameTime(capture.firstFrame),
           capture.video ? capture.videoPath.c_str() : capture.directory.c_str());
    printf("Capture: Math.random replays from a fixed seed; scripts that read Date still get the wall clock, "
           "and their frames can differ from one capture to the next.\n");
    fflush(stdout);
    int withMusic = writeMusic();
    // Started after the music export, so the summary and the progress rate measure only the work
    // on the frames.
    auto begin = WallClock::now();
    capture.lastProgress = begin;
    // Returning here is simple because neither the read-back nor the swap hook has been set up
    // yet.
    if (capture.video && !startVideo(withMusic)) {
        return;
    }
    int pixelBuffers = captureReadbackInit(windowGetWidth(), windowGetHeight(), 1);
    debugLog(LOG_PLAIN, "Capture read-back %s pixel buffer objects.", pixelBuffers ? "through" : "without");
    if (!capture.video) {
        captureEncoderStart(threads);
    }
    // Installed only once the read-back and the encoder or video writer are running, because
    // captureFrameDrawn uses both from the first swap on. It is removed right after the loop, so
    // later swaps are not captured.
    windowSetBeforeSwap(captureFrameDrawn);
    int frames = drawFrames(begin);
    windowSetBeforeSwap(nullptr);
    // The read-back may still hold the last pictures. They must be submitted before it is closed
    // and before the encoders are finished, or the end of the capture would be missing.
    while (CaptureFrame *ready = captureReadbackFlush()) {
        submitFrame(ready);
    }
    captureReadbackDeinit();
    if (capture.video) {
        finishVideo(frames, begin, withMusic);
        return;
    }
    int failures = captureEncoderFinish();
    capture.scriptFailed = jsHasReportedError();
    // A capture counts as good only if each drawn frame was also read back and no script raised an
    // error, even when each file was written.
    capture.failed |= failures > 0 || capture.framesRead != frames || capture.scriptFailed;
    printSummary(frames, std::chrono::duration<double>(WallClock::now() - begin).count(), threads);
    if (capture.failed) {
        printIncomplete(frames, failures);
        return;
    }
    // A part leaves higher-numbered files alone, since they may belong to the other parts, and
    // prints no video command because the sequence need not be complete.
    if (capture.parts) {
        printf("Capture: part %d of %d done: frames %d to %d.\n", capture.part, capture.parts, capture.firstFrame,
               capture.firstFrame + frames - 1);
        fflush(stdout);
        return;
    }
    // Here the capture is whole and starts at frame 0, so frames is also the first number that it
    // did not write.
    removeStaleFrames(frames);
    printVideoCommand(withMusic);
    fflush(stdout);
}

int captureExitStatus()
{
    // Covers the run itself; the option and range checks report a refusal through their own return
    // values and leave this at 0.
    return capture.failed ? 1 : 0;
}
