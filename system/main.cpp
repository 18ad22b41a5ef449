#include "system/main.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "scene_globals.h"
#include "system/audio/analysis.h"
#include "system/audio/sound.h"
#include "system/capture/capture.h"
#include "system/datatypes/kind.h"
#include "system/datatypes/heap.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/debug/debugOpenGl.h"
#include "system/debug/hooks.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/analysisTexture.h"
#include "system/graphics/fbo.h"
#include "system/graphics/graphics.h"
#include "system/graphics/image/image.h"
#include "system/graphics/object/object3dDraw.h"
#include "system/graphics/particle/particle.h"
#include "system/graphics/texture.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"
#include "system/javascript/bindings/bindings.h"
#include "system/javascript/javascript.h"
#include "system/math/general/random.h"
#include "system/math/splines/spline.h"
#include "system/player/frameTimes.h"
#include "system/player/player.h"
#include "system/player/trackEditor.h"
#include "system/rocket/synceditor.h"
#include "system/rocket/track.h"
#include "system/thread/thread.h"
#include "system/timer/loop.h"
#include "system/timer/stopSignal.h"
#include "system/timer/timer.h"
#include "system/ui/editors/splineEditor.h"
#include "system/ui/input/inputSdl.h"
#include "system/ui/window/menu.h"
#include "system/ui/window/window.h"

static struct {
    float startPosition = 0;  // seconds
    int showMenu = 1;
    int splineEditorMode = 0;
    unsigned threadCount = 0;
    const char *splineFile = nullptr;  // --file: loaded into the spline editor once it is set up
} startup;

// A command-line switch: its name, whether it takes a value, and what it does, with its line of --help.
struct CommandLineSwitch {
    const char *name;
    int takesValue;
    int (*apply)(const char *value);  // 0 refuses the value
    const char *argument;             // the value's form in --help ("" for none)
    const char *help;                 // what the switch does, in --help
    const char *needs;                // what a missing value must be; null: the usage text instead
};

static int applyHelp(const char *);

static int applyMuteSound(const char *)
{
    debugLog(LOG_PLAIN, "User requested sound muting.");
    soundForceMute();
    return 1;
}

static int applyChangePosition(const char *value)
{
    startup.startPosition = convertTimeToSeconds(value);
    return 1;
}

static int applyResolution(const char *value)
{
    int width = 0, height = 0;
    if (sscanf(value, "%4dx%4d", &width, &height) != 2 || width <= 0 || height <= 0) {
        printf("Invalid resolution '%s': expected <WIDTH>x<HEIGHT> with positive sizes\n", value);
        return 0;
    }
    debugLog(LOG_PLAIN, "User requested resolution: %dx%d", width, height);
    windowSetDimensions(width, height);
    return 1;
}

static int applyFullscreen(const char *value)
{
    int flag = 0;
    sscanf(value, "%1d", &flag);
    debugLog(LOG_PLAIN, "Fullscreen option: %d", flag);
    windowSetFullscreen(flag);
    return 1;
}

static int applyNoMenu(const char *)
{
    startup.showMenu = 0;
    return 1;
}

static int applyVerbose(const char *)
{
    setVerbose(1);
    return 1;
}

static int applyTool(const char *)
{
    setToolMode(1);
    return 1;
}

static int applySplineEditor(const char *)
{
    startup.splineEditorMode = 1;
    return 1;
}

static int applyFile(const char *value)
{
    startup.splineFile = value;
    return 1;
}

static int applyThreadCount(const char *value)
{
    unsigned count = 0;
    sscanf(value, "%u", &count);
    debugLog(LOG_PLAIN, "Requested threads: %u", count);
    startup.threadCount = count;
    return 1;
}

static int applyMaxImagePixels(const char *value)
{
    char *end = nullptr;
    unsigned long long pixels = value[0] >= '0' && value[0] <= '9' ? strtoull(value, &end, 10) : 0;
    if (pixels == 0 || *end != '\0') {
        printf("Invalid image pixel limit '%s': expected a positive whole number of pixels\n", value);
        return 0;
    }
    debugLog(LOG_PLAIN, "Images are limited to %llu pixels", pixels);
    imageSetMaxPixels(pixels);
    return 1;
}

constexpr const char *DEMO_LIBRARY = "js/engine.js";  // the file that makes a folder a demo

// Returns 1 when a file can be opened for reading.
static int fileReadable(const std::string &path)
{
    FILE *file = fopen(path.c_str(), "rb");
    if (file) {
        fclose(file);
    }
    return file != nullptr;
}

// Takes the demo folder of --data: a folder that holds the demo's script library; 0 refuses it.
static int applyData(const char *value)
{
    if (!setDataPath(value)) {
        return 0;
    }
    std::string folder = getDataPath();
    if (fileReadable(folder + DEMO_LIBRARY)) {
        return 1;
    }
    // A folder that holds a demo's data/ folder is the usual slip.
    std::string inner = folder + "data/";
    std::string hint = fileReadable(inner + DEMO_LIBRARY)
                           ? "; it holds one in data/: give '" + inner.substr(0, inner.size() - 1) + "'"
                           : "; tools/author/new-demo.sh makes a demo folder, and a demo's data/ folder is one";
    debugLog(LOG_ERROR, "Demo folder '%s' holds no demo: it has no %s%s", value, DEMO_LIBRARY, hint.c_str());
    clearDataPath();
    return 0;
}

static const CommandLineSwitch SWITCHES[] = {
    {"--help", 0, applyHelp, "", "Prints this list of switches and exits", nullptr},
    {"--muteSound", 0, applyMuteSound, "", "Plays without music", nullptr},
    {"--changePosition", 1, applyChangePosition, "M:SS.f", "Starts at this demo time (e.g. 1:30 or 0:09.5)", nullptr},
    {"--resolution", 1, applyResolution, "WxH", "Sets the window size in pixels (e.g. 1920x1080)", nullptr},
    {"--fullscreen", 1, applyFullscreen, "0|1", "1 plays full screen, 0 in a window", nullptr},
    {"--noMenu", 0, applyNoMenu, "", "Starts without the start-up menu", nullptr},
    {"--verbose", 0, applyVerbose, "", "Prints the whole log, not only the errors", nullptr},
    {"--tool", 0, applyTool, "", "Author mode: sync editor, hot reload, keyboard controls, error overlay, verbose log",
     nullptr},
    {"--splineEditor", 0, applySplineEditor, "", "Runs the spline editor instead of the demo", nullptr},
    {"--file", 1, applyFile, "FILE", "Continues this spline file in the spline editor", nullptr},
    {"--threadCount", 1, applyThreadCount, "N", "Loads images and builds shaders on N worker threads", nullptr},
    {"--maxImagePixels", 1, applyMaxImagePixels, "N", "Refuses images of more pixels (67108864 by default)",
     "a number of pixels"},
    {"--capture", 1, captureSetDirectory, "DIR|FILE.mp4",
     "Writes every frame and the music to DIR, or a video to FILE.mp4, on a fixed clock",
     "a folder for the frames or a FILE.mp4"},
    {"--captureFps", 1, captureSetFps, "N", "Frames per second of the capture (60 by default)",
     "a number of frames per second"},
    {"--captureEnd", 1, captureSetEnd, "M:SS.f", "Ends the capture at this demo time (the demo's end by default)",
     "a time such as 0:28"},
    {"--loop", 1, loopSetRange, "M:SS.f:M:SS.f", "Plays the passage between the two times over and over (with --tool)",
     "two times such as 0:10:0:20.5"},
    {"--capturePart", 1, captureSetPart, "K/N", "Captures only the K-th of N consecutive parts (K from 0)",
     "a part such as 0/4"},
    {"--data", 1, applyData, "DIR", "Plays the demo in DIR instead of data/ beside the program",
     "a demo folder (one that holds js/engine.js)"},
    {"--captureQuality", 1, captureSetQuality, "N",
     "Quality of a --capture FILE.mp4: a CRF from 0 (best) to 51 (20 by default)", "a number from 0 (best) to 51"},
};
static_assert(sizeof(SWITCHES) / sizeof(SWITCHES[0]) == 19, "every command-line switch is in the table");

// Prints every switch with its argument and what it does, and ends with status 0.
static int applyHelp(const char *)
{
    printf("Usage: demoengine [SWITCH [VALUE]]...\n");
    for (const CommandLineSwitch &entry : SWITCHES) {
        char usage[64];
        snprintf(usage, sizeof(usage), "%s%s%s", entry.name, entry.argument[0] ? " " : "", entry.argument);
        printf("  %-24s %s\n", usage, entry.help);
    }
    fflush(stdout);
    exit(0);
}

// Prints the unknown switch and the usage text.
static void printUsage(const char *argument)
{
    printf("Unknown command line switch '%s'\n", argument);
    printf("Available command line switches are:\n");
    printf("%s - Mutes audio playing\n", "--muteSound");
    printf("%s <SECONDS> - Jumps to following position in the demo\n", "--changePosition");
    printf("%s <WIDTH>x<HEIGHT> - Sets width and height of the window\n", "--resolution");
    printf("%s <0|1> - 1=fullscreen, 0=windowed\n", "--fullscreen");
    fflush(stdout);
}

// Returns the switch of that name, or null.
static const CommandLineSwitch *findSwitch(const char *name)
{
    for (const CommandLineSwitch &entry : SWITCHES) {
        if (strcmp(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

int handleCommandLineArguments(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const CommandLineSwitch *entry = findSwitch(argv[i]);
        if (entry && entry->takesValue && i + 1 >= argc && entry->needs) {
            printf("Switch '%s' needs a value: %s\n", argv[i], entry->needs);
            fflush(stdout);
            return 0;
        }
        if (!entry || (entry->takesValue && i + 1 >= argc)) {
            printUsage(argv[i]);
            return 0;
        }
        const char *value = entry->takesValue ? argv[++i] : nullptr;
        if (!entry->apply(value)) {
            return 0;
        }
    }
    return 1;
}

// Ends the process during start-up, once the music's analysis has stopped.
[[noreturn]] static void startupEnd(int status)
{
    analysisReset();
    fflush(stdout);
    exit(status);
}

// Ends start-up with status 1.
[[noreturn]] static void startupFailed()
{
    startupEnd(1);
}

// Who answers the calls that go up the layers (system/debug/hooks.h): each lower module's notice is
// taken by the module above that owns the matter.
static const EngineHooks ENGINE_HOOKS = {
    timerSetTimeString,            // logTime
    threadGetId,                   // logThreadId
    soundPause,                    // musicPause
    soundSetPosition,              // musicSeek
    playerDrawLoadingBarIfLoading, // loadingWait
    inputPollEvents,               // pollEvents
    viewReset,                     // viewRestore
};

// Every kind of engine record, each described in its own module (system/datatypes/kind.h).
static const Kind *const ENGINE_KINDS[] = {
    &TEXTURE_KIND, &FBO_KIND, &OBJECT_KIND, &SYNC_TRACK_KIND, &PARTICLE_CONTAINER_KIND, &PARTICLE_KIND,
    &SPLINE_CONTAINER_KIND, &CAMERA_KIND,
};
static_assert(sizeof(ENGINE_KINDS) / sizeof(ENGINE_KINDS[0]) == KIND_COUNT - 1, "every kind is registered");

void systemConnectLayers()
{
    for (const Kind *kind : ENGINE_KINDS) {
        kindRegister(kind);
    }
    hooksSet(&ENGINE_HOOKS);
    size_t groupCount = 0;
    const JsFunctionGroup *groups = bindingsFunctionGroups(&groupCount);
    jsSetFunctionGroups(groups, groupCount);
}

// Ends start-up with status 0 when a stop signal arrived.
static void startupEndIfStopped()
{
    if (stopSignalReceived()) {
        startupEnd(0);
    }
}

void systemInit(int argc, char **argv)
{
    systemInitBegin(argc, argv);
    playerInit();
    systemInitEnd();
}

void systemInitBegin(int argc, char **argv)
{
    stopSignalCatch();
    heapKeepFreedMemory();
    systemConnectLayers();
    if (!handleCommandLineArguments(argc, argv) ||
        !captureCheckArguments(startup.startPosition, isToolMode(), startup.splineEditorMode) ||
        !loopCheckArguments(isToolMode())) {
        startupFailed();
    }
    if (setStartPath(argc > 0 ? argv[0] : "") != 0) {
        startupFailed();
    }
    // Files loaded from the settings script on are watched in tool mode (a capture has its own clock).
    assetWatchSetEnabled(isToolMode() && !captureIsRequested());
    setClearColor(0, 0, 0, 1);
    memoryInit();
    menuInit();
    if (jsInit() == -1) {
        startupEndIfStopped();
        startupFailed();
    }
    startupEndIfStopped();
    handleCommandLineArguments(argc, argv);
    if (!captureCheckRange(startup.startPosition, getPlaylistLength()) || !loopCheckRange(getPlaylistLength())) {
        startupFailed();
    }
    playerStartMusicAnalysis();
    if (startup.showMenu && !captureIsRequested() && !menuDraw()) {
        startupEnd(0);
    }
    startupEndIfStopped();
    if (windowInit() == -1 || windowOpen() == -1) {
        startupEndIfStopped();
        startupFailed();
    }
    loadOpenGlMainContext();
    threadInit(startup.threadCount);
    threadQueueInit();
    windowSetTitle("Quiet Harbor");
    debugLog(LOG_PLAIN, "Extension and remaining initializations started.");
    openGlExtensionsInit();
    reportOpenGlErrors("OpenGL initialization problems in extensions initialization");
    if (syncEditorInit() == -1) {
        startupFailed();
    }
}

void systemInitEnd()
{
    threadQueueDeinit();
    if (startup.splineEditorMode) {
        windowSetTitle(SPLINE_EDITOR_CAPTION);
        splineEditorInit();
        if (startup.splineFile) {
            splineEditorLoad(startup.splineFile);
        }
    } else if (startup.splineFile) {
        debugLog(LOG_WARNING, "--file '%s' is for the spline editor (--splineEditor): ignored", startup.splineFile);
    }
}

// The frames drawn in each whole second of demo time, for the slowest second a released demo's run
// logs at its end (tool mode pauses and seeks, so its seconds are not counted).
static struct {
    int begun = 0;         // a frame has been counted
    int whole = 0;         // the second being counted began during the run
    long long second = 0;  // the second being counted
    int frames = 0;
    long long slowest = -1;  // the slowest whole second so far, -1 before one has ended
    int slowestFrames = 0;
} secondCounts;

constexpr float WHOLE_SECOND_START = 0.1f;  // a run starting this close after a second counts it whole

// Counts a turn of the demo loop that drew drawn frames, at the demo time it ended.
static void countSecond(int drawn)
{
    float time = timerGetTime();
    long long second = (long long)floor(time);
    if (!secondCounts.begun) {
        secondCounts.begun = 1;
        secondCounts.whole = time - (float)second < WHOLE_SECOND_START;
        secondCounts.second = second;
    } else if (second != secondCounts.second) {
        // NOTE: a second a slow frame stepped over drew no frame.
        long long ended = second == secondCounts.second + 1 ? secondCounts.second : secondCounts.second + 1;
        int frames = ended == secondCounts.second ? secondCounts.frames : 0;
        if ((secondCounts.whole || ended != secondCounts.second) &&
            (secondCounts.slowest < 0 || frames < secondCounts.slowestFrames)) {
            secondCounts.slowest = ended;
            secondCounts.slowestFrames = frames;
        }
        secondCounts.whole = 1;
        secondCounts.second = second;
        secondCounts.frames = 0;
    }
    secondCounts.frames += drawn;
}

// In tool mode the demo holds at its end, paused, instead of ending: the author goes on editing there.
static void holdToolModeEnd()
{
    if (!isToolMode() || timerIsPaused() || !timerIsEnded() || loopHoldsEnd(timerGetEndTime())) {
        return;
    }
    timerSetTime(timerGetEndTime());
    timerPause();
    debugLog(LOG_PLAIN, "Demo end reached: held there, paused (tool mode)");
    playerForceRedraw();
}

// What the demo loop has counted since it started: frames and seconds, for its closing lines.
static struct {
    int framesBefore = 0;  // frames drawn before the loop started (loading)
    double started = 0;    // frameTimesNow() when it started
} demoRun;

// Starts counting the demo loop's frames.
static void beginDemoLoop()
{
    debugLog(LOG_PLAIN, "Demo started.");
    FrameTime seconds;
    frameTimesTotals(&seconds, &demoRun.framesBefore);
    demoRun.started = frameTimesNow();
}

int systemFrame()
{
    if (!(isToolMode() || timerIsPaused() || !timerIsEnded() || loopHoldsEnd(timerGetEndTime())) || inputPollEvents()) {
        return 0;
    }
    FrameTime seconds;
    int framesBefore = 0, framesAfter = 0;
    frameTimesTotals(&seconds, &framesBefore);
    frameTimesBegin();
    timerUpdate();
    loopUpdate();
    holdToolModeEnd();
    syncEditorUpdate();
    soundUpdate();
    if (assetWatchUpdate() > 0) {
        playerForceRedraw();  // the changed asset shows also while paused
    }
    playerRefresh();
    debugCheckRepeats();
    timerFrameDelay();
    if (!isToolMode()) {
        frameTimesTotals(&seconds, &framesAfter);
        countSecond(framesAfter - framesBefore);
    }
    return 1;
}

// Logs the demo loop's frame rate and its slowest second.
static void endDemoLoop()
{
    FrameTime seconds;
    int framesAfter = 0;
    frameTimesTotals(&seconds, &framesAfter);
    double elapsed = frameTimesNow() - demoRun.started;
    int frames = framesAfter - demoRun.framesBefore;
    debugLog(LOG_PLAIN, "Drew %d frames in %.1f s: %.1f frames per second", frames, elapsed,
             elapsed > 0 ? frames / elapsed : 0.0);
    if (secondCounts.slowest >= 0) {
        debugLog(LOG_PLAIN, "Slowest second: %lld:%02lld, %d frames", secondCounts.slowest / 60,
                 secondCounts.slowest % 60, secondCounts.slowestFrames);
    }
}

// Runs the spline editor until the user quits.
static void runSplineEditorLoop()
{
    debugLog(LOG_PLAIN, "Editor started.");
    while (!inputPollEvents()) {
        timerUpdate();
        splineEditorRun();
        windowUpdateCaption();
        timerFrameDelay();
    }
}

void systemStart()
{
    if (!soundIsMute() && !captureIsRequested()) {
        soundInit();
        soundClearPlaylist();
        soundAddSongToPlaylist(getPlaylistMusic(), "", 0);
        soundPlaySong(0);
    }
    timerInit(getPlaylistLength());
    timerMoveTime(startup.startPosition);
    timerUpdate();
    randomSeed(1);
    if (!startup.splineEditorMode && !captureIsRequested()) {
        beginDemoLoop();
    }
}

void systemFinish()
{
    if (!startup.splineEditorMode && !captureIsRequested()) {
        endDemoLoop();
    }
    debugLog(LOG_PLAIN, "Demo ended, deinitialization started.");
}

void systemRun()
{
    systemStart();
    if (startup.splineEditorMode) {
        runSplineEditorLoop();
    } else if (captureIsRequested()) {
        captureRun();
    } else {
        while (systemFrame()) {
        }
    }
    systemFinish();
}

void systemDeinit()
{
    if (!soundIsMute()) {
        soundDeinit();
    }
    if (startup.splineEditorMode) {
        splineEditorDeinit();
    }
    if (isToolMode()) {
        trackEditorDeinit();
    }
    playerDeinit();
    syncEditorDeinit();
    analysisTextureReset();
    memoryDeinit();
    analysisReset();
    threadDeinit();
    windowDeinit();
    jsDeinit();
    debugLog(LOG_PLAIN, "System deinitialized successfully");
    debugFlushRepeats();
}
