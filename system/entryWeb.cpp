// The program's entry in the browser. The page calls main once the visitor has clicked (the
// autoplay rule); main starts the engine up to its loading and hands the browser one function that
// it calls for every frame: it loads one scene a frame (so that the loading bar shows), waits until
// the music is decoded (the clock is held meanwhile), then plays the demo a frame at a time. When the page asks for fixed demo times (Module.demoFrames, from its
// ?t= parameter), each frame draws the next of those times instead, hands its pixels to the page
// (Module.demoFrameRead) and the last one stays on the canvas.
#include <cstdio>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <emscripten.h>

#include "system/audio/musicOutput.h"
#include "system/audio/sound.h"
#include "system/debug/debug.h"
#include "system/io/io.h"
#include "system/main.h"
#include "system/player/player.h"
#include "system/rocket/synceditor.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"
#include "system/ui/window/windowSdl.h"
#include "scene_globals.h"

constexpr int FIXED_TIMES_MAX = 1024;  // demo times the page may ask for

// What the browser's frame function does next.
enum WebPhase { WEB_LOADING, WEB_WAIT_MUSIC, WEB_PLAY, WEB_FIXED_TIMES, WEB_ENDED };

static struct {
    WebPhase phase = WEB_LOADING;
    std::vector<float> fixedTimes;  // seconds, in the page's order
    size_t nextFixed = 0;
    float drawnTime = 0;  // the fixed time being drawn
    std::vector<unsigned char> pixels;
} web;

// The switches of desktop features, refused in the browser with one line each.
static const char *const DESKTOP_SWITCHES[] = {"--capture", "--splineEditor", "--tool", "--loop", "--capturePart",
                                               "--captureEnd", "--captureFps", "--captureQuality", "--file",
                                               "--threadCount"};

// Tells the page what the engine does now (Module.setStatus, when the page has it).
EM_JS(void, webSetStatus, (const char *text), {
    if (Module.setStatus) {
        Module.setStatus(UTF8ToString(text));
    }
});

// Returns how many fixed demo times the page asks for.
EM_JS(int, webFixedTimeCount, (), { return Module.demoFrames ? Module.demoFrames.length : 0; });

// Returns the page's fixed demo time number index, in seconds.
EM_JS(float, webFixedTime, (int index), { return +Module.demoFrames[index]; });

// Hands the page the RGBA pixels (bottom row first) of the frame drawn at a fixed time.
EM_JS(void, webFrameRead, (float seconds, const unsigned char *pixels, int width, int height), {
    if (Module.demoFrameRead) {
        Module.demoFrameRead(seconds, HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
    }
});

// Returns 1 when a switch names a desktop feature.
static int isDesktopSwitch(const char *argument)
{
    for (const char *name : DESKTOP_SWITCHES) {
        if (strcmp(argument, name) == 0) {
            return 1;
        }
    }
    return 0;
}

// Copies the arguments without the desktop features' switches (and their values), logging each.
static std::vector<char *> browserArguments(int argc, char **argv)
{
    std::vector<char *> kept;
    for (int i = 0; i < argc; i++) {
        if (i > 0 && isDesktopSwitch(argv[i])) {
            debugLog(LOG_WARNING, "%s is a desktop feature: ignored in the browser", argv[i]);
            int takesValue = strcmp(argv[i], "--splineEditor") != 0 && strcmp(argv[i], "--tool") != 0;
            i += takesValue;
            continue;
        }
        kept.push_back(argv[i]);
    }
    // NOTE: the start-up menu is a desktop feature: its loop would never hand the page back.
    static char noMenu[] = "--noMenu";
    kept.push_back(noMenu);
    kept.push_back(nullptr);
    return kept;
}

// Reads the page's fixed demo times.
static void readFixedTimes()
{
    int count = webFixedTimeCount();
    if (count > FIXED_TIMES_MAX) {
        debugLog(LOG_WARNING, "%d fixed demo times asked for; the first %d are drawn", count, FIXED_TIMES_MAX);
        count = FIXED_TIMES_MAX;
    }
    for (int i = 0; i < count; i++) {
        float seconds = webFixedTime(i);
        if (seconds >= 0 && seconds < 1e7f) {
            web.fixedTimes.push_back(seconds);
        } else {
            debugLog(LOG_WARNING, "Fixed demo time number %d is no time: skipped", i + 1);
        }
    }
}

// Reads the drawn frame back before it is shown and hands it to the page.
static void readFrame()
{
    int width = windowGetWidth(), height = windowGetHeight();
    web.pixels.resize((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, web.pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    webFrameRead(web.drawnTime, web.pixels.data(), width, height);
}

// Draws the next fixed demo time; the phase ends after the last.
static void drawFixedTime()
{
    if (web.nextFixed >= web.fixedTimes.size()) {
        windowSetBeforeSwap(nullptr);
        debugLog(LOG_PLAIN, "Drew the %d fixed demo times the page asked for.", (int)web.fixedTimes.size());
        webSetStatus("");
        web.phase = WEB_ENDED;
        emscripten_cancel_main_loop();
        return;
    }
    web.drawnTime = web.fixedTimes[web.nextFixed++];
    timerSetFixedTime(web.drawnTime);
    timerUpdate();
    syncEditorUpdate();
    playerForceRedraw();
    playerRefresh();
}

// Starts the demo once the music is decoded (or has failed): the clock starts now.
static void startWhenMusicDecoded()
{
    if (musicOutputPending()) {
        return;
    }
    systemStart();
    if (!web.fixedTimes.empty()) {
        windowSetBeforeSwap(readFrame);
        web.phase = WEB_FIXED_TIMES;
        webSetStatus("Drawing the fixed demo times");
        return;
    }
    webSetStatus("");
    web.phase = WEB_PLAY;
}

// Loads the next scene; after the last one ends the start-up and starts decoding the music.
static void loadStep()
{
    if (playerInitStep()) {
        return;
    }
    playerInitEnd();
    systemInitEnd();
    webSetStatus(musicOutputPending() ? "Decoding the music" : "");
    web.phase = WEB_WAIT_MUSIC;
}

// The browser's frame function.
static void webFrame()
{
    switch (web.phase) {
    case WEB_LOADING:
        loadStep();
        break;
    case WEB_WAIT_MUSIC:
        startWhenMusicDecoded();
        break;
    case WEB_FIXED_TIMES:
        drawFixedTime();
        break;
    case WEB_PLAY:
        if (!systemFrame()) {
            systemFinish();
            systemDeinit();
            webSetStatus("The demo has ended.");
            web.phase = WEB_ENDED;
            emscripten_cancel_main_loop();
        }
        break;
    case WEB_ENDED:
        break;
    }
}

int main(int argc, char **argv)
{
    std::vector<char *> arguments = browserArguments(argc, argv);
    systemInitBegin((int)arguments.size() - 1, arguments.data());
    readFixedTimes();
    // NOTE: the browser decodes the music beside the loading; the clock starts once it is done.
    if (!soundIsMute() && web.fixedTimes.empty() && getPlaylistMusic()) {
        musicOutputPrefetch(getFilePath(getPlaylistMusic()));
    }
    webSetStatus("Loading the demo");
    playerInitBegin();
    emscripten_set_main_loop(webFrame, 0, 0);
    return 0;
}
