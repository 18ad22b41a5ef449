#include "system/player/player.h"

#include <cstdint>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GL/gl.h>

#include "scene_globals.h"
#include "system/audio/analysis.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/debug/debugOpenGl.h"
#include "system/debug/engineState.h"
#include "system/debug/hooks.h"
#include "system/graphics/analysisTexture.h"
#include "system/graphics/font/font.h"
#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"
#include "system/graphics/object/lighting.h"
#include "system/graphics/particle/particle.h"
#include "system/graphics/shader/shader.h"
#include "system/graphics/texture.h"
#include "system/io/assetWatch.h"
#include "system/io/io.h"
#include "system/javascript/javascript.h"
#include "system/math/general/random.h"
#include "system/player/frameTimes.h"
#include "system/player/timeline.h"
#include "system/player/trackEditor.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"
#include "system/ui/window/windowSdl.h"

constexpr int LOADING_CANVAS_WIDTH = 800;        // the loading bar's layout space
constexpr int LOADING_CANVAS_HEIGHT = 600;
constexpr double LOADING_FADE_START = 0.95;      // the bar fades out over the last 5 percent
constexpr double OVERLAY_TEXT_SIZE = 2;          // glyph scale of the on-screen messages

enum PlayerPhase { PHASE_IDLE, PHASE_SCRIPTS, PHASE_INITIALIZING, PHASE_RUNNING };

static struct {
    PlayerScene *firstScene = nullptr, *lastScene = nullptr;
    int sceneCount = 0;
    PlayerEffect *firstEffect = nullptr, *lastEffect = nullptr;
    int effectCount = 0;
    PlayerScene *currentScene = nullptr;
    int phase = PHASE_IDLE;
    int redraw = 0;
    int messageDisplay = 0;
    int stateCheck = 0;  // compare the GL state after every effect with its scene's start
    double loadingSliceStart = 0, loadingSliceEnd = 0, loadingProgress = 0;
} player;

// The effect kind a reference stands for, by its ending.
static int effectType(const char *reference)
{
    if (fileNameEndsWith(reference, ".js")) {
        return PLAYER_EFFECT_SCRIPT;
    }
    if (fileNameEndsWith(reference, ".fs") || fileNameEndsWith(reference, ".vs") || fileNameEndsWith(reference, ".gs")) {
        return PLAYER_EFFECT_SHADER;
    }
    return PLAYER_EFFECT_NATIVE;
}

// Returns the effect of that name, or null.
static PlayerEffect *findEffect(const char *name)
{
    for (PlayerEffect *effect = player.firstEffect; effect; effect = effect->next) {
        if (strcmp(effect->name, name) == 0) {
            return effect;
        }
    }
    return nullptr;
}

// Copies a text; allocation failure is fatal.
static char *copyText(const char *text)
{
    char *copy = strdup(text);
    engineAssert(copy);
    return copy;
}

// Updates a scene's time, time left and progress from the demo time.
static void updateSceneTiming(PlayerScene *scene)
{
    scene->time = timerGetTime();
    scene->timeLeft = scene->endTime - scene->time;
    scene->progress = (scene->time - scene->startTime) / (scene->endTime - scene->startTime);
}

static void playerDoRefresh(int deep);

// Returns the canvas height the on-screen text takes on a screen w wide, counting wrapped lines.
static int screenTextHeight(const char *text, int w)
{
    int perLine = (int)(w / (FONT_DEFAULT_WIDTH * OVERLAY_TEXT_SIZE));
    perLine = perLine > 0 ? perLine : 1;
    int lines = 0;
    for (const char *line = text; *line;) {
        size_t length = strcspn(line, "\n");
        lines += 1 + (int)(length > 0 ? (length - 1) / perLine : 0);
        line += length + (line[length] ? 1 : 0);
    }
    return (int)((lines + 1) * FONT_DEFAULT_HEIGHT * OVERLAY_TEXT_SIZE);
}

// Shows the on-screen messages in white over a half-transparent black layer: over the whole
// picture (Tab), or over a band at the top just high enough for the text (errors shown by themselves).
static void drawMessageOverlay(int wholeScreen)
{
    GlStateSnapshot saved;
    glStateBegin(&saved);
    int w = getScreenWidth(), h = getScreenHeight();
    int bottom = wholeScreen ? 0 : h - screenTextHeight(getScreenText(), w);
    bottom = bottom < 0 ? 0 : bottom;
    perspective2dBegin(w, h);
    glStateEnable(GL_BLEND, 1);
    glColor4f(0, 0, 0, 0.5f);
    glBegin(GL_QUADS);
    glVertex2i(0, bottom);
    glVertex2i(w, bottom);
    glVertex2i(w, h);
    glVertex2i(0, h);
    glEnd();
    glStateEnable(GL_BLEND, 0);
    setTextDefaults();
    setTextWrap(1);
    setDrawTextString(getScreenText());
    setTextSize(OVERLAY_TEXT_SIZE, OVERLAY_TEXT_SIZE);
    setTextPosition(0, h - getTextLineHeight(), 0);
    glColor4f(1, 1, 1, 1);
    drawText2d();
    setTextDefaults();
    perspective2dEnd();
    glStateEnd(&saved);
}

// Returns 1 when the scene is active at demo time t.
static int sceneIsActive(const PlayerScene *scene, float t)
{
    return scene->startTime <= t && t < scene->endTime;
}

// Returns 1 when this frame is drawn: the clock runs or a redraw was forced.
static int frameIsDrawn()
{
    return !timerIsPaused() || player.redraw;
}

// Marks a script effect whose file the watcher found changed; it reloads when its scene next runs.
static int scriptFileChanged(void *target, const char *)
{
    ((PlayerEffect *)target)->fileChanged = 1;
    return 1;
}

PlayerEffect *addPlayerEffect(const char *name, const char *reference, PlayerEffectInit init, PlayerEffectRun run,
                              PlayerEffectDeinit deinit)
{
    PlayerEffect *existing = findEffect(name);
    if (existing) {
        debugLog(LOG_PLAIN, "effect exists! name:'%s', reference:'%s', type:'%d', ptr:'" LOG_POINTER "'",
                 name, reference,
                 existing->type, (uintptr_t)existing);
        return existing;
    }
    PlayerEffect *effect = (PlayerEffect *)calloc(1, sizeof(PlayerEffect));
    if (!effect) {
        debugLog(LOG_PLAIN, "effect memory allocation failed! name:'%s', reference:'%s', ptr:'%X', effects:'%d'", name,
                 reference, 0, player.effectCount);
        return nullptr;
    }
    effect->name = copyText(name);
    effect->type = effectType(reference);
    effect->reference = copyText(effect->type == PLAYER_EFFECT_NATIVE ? reference : getFilePath(reference));
    effect->init = init;
    effect->run = run;
    effect->deinit = deinit;
    if (effect->type == PLAYER_EFFECT_SCRIPT) {
        assetWatchAdd(effect, effect->reference, scriptFileChanged);
    }
    if (player.lastEffect) {
        player.lastEffect->next = effect;
    } else {
        player.firstEffect = effect;
    }
    player.lastEffect = effect;
    player.effectCount++;
    return effect;
}

PlayerScene *getPlayerScene(const char *name)
{
    for (PlayerScene *scene = player.firstScene; name && scene; scene = scene->next) {
        if (strcmp(scene->name, name) == 0) {
            return scene;
        }
    }
    return nullptr;
}

PlayerScene *getPlayerScenes()
{
    return player.firstScene;
}

// Appends a new scene to the top-level list or to a parent's child list.
static PlayerScene *appendScene(PlayerScene *parent, const char *name)
{
    PlayerScene *scene = (PlayerScene *)calloc(1, sizeof(PlayerScene));
    engineAssert(scene);
    scene->name = copyText(name);
    PlayerScene **first = parent ? &parent->firstChild : &player.firstScene;
    PlayerScene **last = parent ? &parent->lastChild : &player.lastScene;
    if (*last) {
        (*last)->next = scene;
    } else {
        *first = scene;
    }
    *last = scene;
    if (!parent) {
        player.sceneCount++;
    }
    return scene;
}

PlayerScene *addPlayerScene(PlayerScene *parent, const char *name, const char *effectName, const char *startTime,
                            const char *endTime)
{
    PlayerScene *scene = getPlayerScene(name);
    if (scene) {
        // NOTE: a declared name keeps its place and children; only its effect and times change.
        debugLog(LOG_WARNING, "Scene '%s' declared again: its effect and times are replaced", name);
    } else {
        scene = appendScene(parent, name);
    }
    float start = convertTimeToSeconds(startTime);
    float end = convertTimeToSeconds(endTime);
    scene->effect = findEffect(effectName);
    if (!scene->effect && strcmp(effectName, "undefined") != 0) {
        debugLog(LOG_PLAIN, "Effect '%s' doesn't exist for scene '%s'!", effectName, name);
    }
    scene->startTime = start;
    scene->endTime = endTime[0] == '#' ? end : start + end;
    return scene;
}

// Keeps a script's text as its effect's last good version (null keeps the one before).
static void keepGoodSource(PlayerEffect *effect, char *source, unsigned length)
{
    if (source) {
        free(effect->goodSource);
        effect->goodSource = source;
        effect->goodLength = length;
    }
}

// Evaluates a script effect's text, then calls its Effect.init (also after a failed text); 0 when both
// ran without error.
static int startScriptEffect(PlayerEffect *effect, const char *source, unsigned length)
{
    int failed = jsEvalSource(source, length, effect->reference) != 0;
    failed |= jsCallClassMethod("Effect", "init", effect->name) != 0;
    return failed ? -1 : 0;
}

void initEffect(PlayerEffect *effect, PlayerScene *scene)
{
    debugLog(LOG_PLAIN, "Initializing effect '%s'", effect->name);
    player.currentScene = scene;
    windowSetErrorOwner(effect->reference);
    effect->stateReported = 0;
    particleSeedOwner(scene->name);
    updateSceneTiming(scene);
    if (effect->type == PLAYER_EFFECT_NATIVE && effect->init) {
        effect->init();
    } else if (effect->type == PLAYER_EFFECT_SCRIPT) {
        unsigned length = 0;
        char *source = jsReadScript(effect->reference, &length);
        if (startScriptEffect(effect, source, length) == 0) {
            keepGoodSource(effect, source, length);
        } else {
            free(source);
        }
    }
    effect->initialized = 1;
    reportOpenGlErrors("OpenGL problems in initialization of effect '%s'", effect->name);
    windowSetErrorOwner(nullptr);
}

void deinitEffect(PlayerEffect *effect)
{
    debugLog(LOG_PLAIN, "Deinitializing effect '%s'", effect->name);
    windowSetErrorOwner(effect->reference);
    if (effect->type == PLAYER_EFFECT_NATIVE && effect->deinit) {
        effect->deinit();
    } else if (effect->type == PLAYER_EFFECT_SCRIPT) {
        jsCallClassMethod("Effect", "deinit", effect->name);
        jsCollectGarbage();
    }
    effect->initialized = 0;
    reportOpenGlErrors("OpenGL deinitialization problems in effect '%s'", effect->name);
    windowSetErrorOwner(nullptr);
}

// Replaces a running script effect by the changed text of its file, keeping the last good version
// running when the new text or its Effect.init fails.
// NOTE: the new text runs before the old version's deinit, so that a syntax error never takes the
// running version down; only a new version that fails in Effect.init costs a deinit and a restart.
static void replaceScriptEffect(PlayerEffect *effect, PlayerScene *scene)
{
    unsigned length = 0;
    char *source = jsReadScript(effect->reference, &length);
    windowSetErrorOwner(effect->reference);
    int evaluated = jsEvalSource(source, length, effect->reference) == 0;
    if (evaluated) {
        deinitEffect(effect);
        debugLog(LOG_PLAIN, "Initializing effect '%s'", effect->name);
        windowSetErrorOwner(effect->reference);
        effect->stateReported = 0;
        particleSeedOwner(scene->name);
        updateSceneTiming(scene);
        if (jsCallClassMethod("Effect", "init", effect->name) == 0) {
            keepGoodSource(effect, source, length);
            effect->initialized = 1;
            windowSetErrorOwner(nullptr);
            return;
        }
        startScriptEffect(effect, effect->goodSource, effect->goodLength);
        effect->initialized = 1;
    }
    free(source);
    debugLog(LOG_WARNING, "Effect '%s' keeps running its last good version until '%s' loads without error",
             effect->name, effect->reference);
    windowSetErrorOwner(nullptr);
}

// Reloads a script effect whose file changed since it was last seen; the flags its errors raised go.
static void reloadIfModified(PlayerEffect *effect, PlayerScene *scene)
{
    if (!effect->fileChanged) {
        return;
    }
    effect->fileChanged = 0;
    debugLog(LOG_PLAIN, "File '%s' has been modified, effect will be refreshed", effect->reference);
    windowClearErrorFlags(effect->reference);
    clearScreenText();
    player.currentScene = scene;
    if (effect->initialized && effect->goodSource) {
        replaceScriptEffect(effect, scene);
    } else {
        if (effect->initialized) {
            deinitEffect(effect);
        }
        initEffect(effect, scene);
    }
    engineRequestRedraw();
}

void runEffect(PlayerEffect *effect, PlayerScene *scene)
{
    player.currentScene = scene;
    windowSetErrorOwner(effect->reference);
    randomTimeBegin(scene->name);
    if (effect->type == PLAYER_EFFECT_NATIVE) {
        if (effect->run && frameIsDrawn()) {
            FrameClock begin = frameTimesClock();
            effect->run(scene);
            frameTimesAddSince(FRAME_PHASE_ENGINE, effect->name, begin);
        }
    } else if (effect->type == PLAYER_EFFECT_SCRIPT) {
        if (isToolMode()) {
            reloadIfModified(effect, scene);
            windowSetErrorOwner(effect->reference);
        }
        // NOTE: in tool mode an effect that never loaded without error is not run: the error shows
        // over the picture in its place until the file is fixed.
        if (frameIsDrawn() && (effect->goodSource || !isToolMode())) {
            FrameClock begin = frameTimesClock();
            jsCallClassMethod("Effect", "run", effect->name);
            frameTimesAddSince(FRAME_PHASE_SCRIPTS, effect->name, begin);
        }
    }
}

// Compares the GL state after a child effect with the state it started from and reports each
// child that left it different once (tool mode and tests): the next child of its scene starts
// from what it leaves.
static void checkEffectState(const PlayerEffect *effect, const GlStateSnapshot *start)
{
    if (!player.stateCheck || !effect || effect->stateReported) {
        return;
    }
    GlStateSnapshot after;
    glStateCapture(&after);
    char differences[1024];
    if (glStateDescribeDifferences(start, &after, differences, sizeof(differences)) > 0) {
        debugLog(LOG_WARNING, "Effect '%s' left GL state behind: %s", effect->name, differences);
        ((PlayerEffect *)effect)->stateReported = 1;
    }
}

// The next child of a scene active at t after child (or the first when child is null).
static PlayerScene *nextActiveChild(PlayerScene *scene, PlayerScene *child, float t)
{
    for (child = child ? child->next : scene->firstChild; child; child = child->next) {
        if (sceneIsActive(child, t) && child->effect) {
            return child;
        }
    }
    return nullptr;
}

// Runs one active top-level scene, which starts from the base state (playerRun puts it before the
// first scene, each scene's end puts it back), so nothing it leaves reaches the next. Its children
// run one after the other and each starts from what the one before it left.
static void runScene(PlayerScene *scene, float t)
{
    updateSceneTiming(scene);
    if (scene->effect) {
        runEffect(scene->effect, scene);
    } else {
        GlStateSnapshot start;
        for (PlayerScene *child = nextActiveChild(scene, nullptr, t); child;) {
            PlayerScene *next = nextActiveChild(scene, child, t);
            if (player.stateCheck && next) {
                glStateCapture(&start);
            }
            updateSceneTiming(child);
            runEffect(child->effect, child);
            glStateSettle();
            if (next) {
                checkEffectState(child->effect, &start);
            }
            child = next;
        }
    }
    glStateEnd(nullptr);
    // NOTE: a scene's OpenGL errors belong to the effect that ran last in it.
    reportOpenGlErrors("OpenGL problems in scene '%s'", scene->name);
    windowSetErrorOwner(nullptr);
}

void playerRun()
{
    player.phase = PHASE_RUNNING;
    float t = timerGetTime();
    // NOTE: the base is put once here; every scene's end puts it again for the next, not twice.
    glStateSetSceneBase();
    for (PlayerScene *scene = player.firstScene; scene; scene = scene->next) {
        if (sceneIsActive(scene, t)) {
            runScene(scene, t);
        }
    }
}

// Draws the frame-time strip above the timeline when that is shown, over the picture's bottom otherwise.
static void drawFrameTimes()
{
    TimelineRect panel = {0, 0, 0, 0};
    if (timelineIsShown()) {
        timelinePanel(&panel);
    }
    frameTimesDraw(windowGetWidth(), windowGetHeight(), panel.y1);
}

void playerRefresh()
{
    frameTimesBegin();
    windowUpdateCaption();
    player.redraw = engineTakeRedraw();
    int drawn = frameIsDrawn();
    if (drawn) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        viewReset();
        glStateSaveSceneBase();
        analysisTextureUpdate(timerGetTime());
    }
    playerRun();
    if (isToolMode() && drawn) {
        timelineDraw();
        trackEditorDraw();
    }
    // NOTE: in tool mode a raised error flag shows the errors over the picture without Tab.
    if (isToolMode() && drawn && (player.messageDisplay || (windowHasErrorFlags() && getScreenText()[0]))) {
        drawMessageOverlay(player.messageDisplay);
    }
    int refresh = isToolMode() ? engineTakeRefresh() : ENGINE_REFRESH_NONE;
    if (refresh != ENGINE_REFRESH_NONE) {
        FrameClock begin = frameTimesClock();
        playerDoRefresh(refresh);
        frameTimesAddSince(FRAME_PHASE_ENGINE, "refresh", begin);
        frameTimesEnd(0);
        return;
    }
    if (drawn) {
        if (isToolMode() && frameTimesViewShown()) {
            drawFrameTimes();
        }
        FrameClock begin = frameTimesClock();
        windowSwapBuffers();
        frameTimesAddSince(FRAME_PHASE_SWAP, "swap", begin);
    }
    frameTimesEnd(drawn);
}


// Draws the loading bar at the current progress and shows it.
static void drawLoadingBar()
{
    double fraction = 0;
    int announced = 0, loaded = 0;
    playerGetResourceCounts(&announced, &loaded);
    if (announced > 0) {
        fraction = (double)loaded / announced;
        fraction = fraction < 0 ? 0 : (fraction > 1 ? 1 : fraction);
    }
    player.loadingProgress =
        player.loadingSliceStart + (player.loadingSliceEnd - player.loadingSliceStart) * fraction;
    // NOTE: the bar may be drawn in the middle of an effect's init: it gives back what it found.
    GlStateSnapshot saved;
    glStateBegin(&saved);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    viewReset();
    glStateSetSceneBase();
    perspective2dBegin(LOADING_CANVAS_WIDTH, LOADING_CANVAS_HEIGHT);
    double alpha = 1;
    if (player.loadingProgress > LOADING_FADE_START) {
        alpha = 1 - (player.loadingProgress - LOADING_FADE_START) / (1 - LOADING_FADE_START);
        alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
    }
    glStateEnable(GL_BLEND, 1);
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0.6, 0.6, 0.6, alpha);
    glBegin(GL_LINE_STRIP);
    glVertex3i(295, 293, 0);
    glVertex3i(505, 293, 0);
    glVertex3i(505, 307, 0);
    glVertex3i(295, 307, 0);
    glVertex3i(295, 293, 0);
    glEnd();
    int right = (int)(200 * player.loadingProgress + 300);
    glColor4d(0.3, 0.3, 0.3, alpha);
    glBegin(GL_QUADS);
    glVertex3i(300, 298, 0);
    glVertex3i(right, 298, 0);
    glVertex3i(right, 302, 0);
    glVertex3i(300, 302, 0);
    glEnd();
    glStateEnable(GL_BLEND, 0);
    perspective2dEnd();
    glStateEnd(&saved);
    windowSwapBuffers();
}

int playerIsLoading()
{
    return player.phase == PHASE_SCRIPTS || player.phase == PHASE_INITIALIZING;
}

void playerDrawLoadingBarIfLoading()
{
    // NOTE: only the main thread draws: with workers loading, the waiting main thread draws the bar.
    if (player.phase == PHASE_INITIALIZING && (!threadIsAsyncActive() || threadIsMain())) {
        drawLoadingBar();
    }
}

// Sets the loading bar's slice to that of the n-th top-level scene and draws it.
static void startLoadingSlice(int n)
{
    double count = player.sceneCount > 0 ? player.sceneCount : 1;
    double start = n / count, end = (n + 1) / count;
    player.loadingSliceStart = player.loadingProgress = start > 1 ? 1 : start;
    player.loadingSliceEnd = end > 1 ? 1 : end;
    drawLoadingBar();
}

// Rebuilds the whole demo from its scripts without moving the demo time.
static void playerDoRefresh(int deep)
{
    TimerCounter *counter = timerCounterStart("playerRefresh");
    threadQueueInit();
    debugLog(LOG_PLAIN, deep ? "Doing deep refresh" : "Doing shallow refresh");
    int wasPaused = timerIsPaused();
    if (!wasPaused) {
        timerPause();
    }
    shaderKeepLastGood(1);
    playerDeinit();
    if (deep) {
        memoryDeinit();
    } else {
        memoryDeinitType(KIND_GENERAL);
    }
    engineTakeRefresh();
    engineResourceCountsSet(0, 0);
    player.loadingSliceStart = player.loadingSliceEnd = player.loadingProgress = 0;
    windowClearAllErrorFlags();
    playerInit();
    shaderKeepLastGood(0);
    threadQueueDeinit();
    timerPause();
    if (wasPaused) {
        playerRefresh();
        playerRefresh();
        timerPause();
        engineRequestRedraw();
    }
    timerCounterEnd(counter);
}

// Sets the OpenGL state every frame starts from.
static void setBaseOpenGlState()
{
    glStateInit();
    float clear[4];
    getClearColor(clear);
    glStateEnable(GL_DEPTH_TEST, 1);
    glStateDepthFunc(GL_LEQUAL);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glStateEnable(GL_LINE_SMOOTH, 1);
    glStateEnable(GL_POINT_SMOOTH, 1);
    glClearDepth(1.0);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    windowUpdateViewport();
    reportOpenGlErrors("OpenGL initialization problems in initialization");
}

// The song the start-up resolved for its early analysis, until the first load takes it over (so
// that a missing file is reported once).
static struct {
    int held = 0;
    std::string name, path;
} earlyMusic;

// Returns the resolved path of the music the settings named, or an empty string.
static std::string musicPath()
{
    const char *music = getPlaylistMusic();
    if (!music) {
        return std::string();
    }
    if (earlyMusic.held && earlyMusic.name == music) {
        return earlyMusic.path;
    }
    const char *path = getFilePath(music);
    return path ? path : "";
}

void playerStartMusicAnalysis()
{
    std::string path = musicPath();
    const char *music = getPlaylistMusic();
    earlyMusic = {music != nullptr, music ? music : "", path};
    analysisStart(path.empty() ? nullptr : path.c_str(), nullptr);
}

// Analyses the music the settings named, unless it is analysed as it is on disk; the loading bar
// counts it as one resource. It runs beside the effects' initialisation, and playerInit waits for it.
static void startMusicAnalysis()
{
    std::string path = musicPath();
    earlyMusic.held = 0;
    if (path.empty()) {
        return;
    }
    setResourceCount(1);
    if (!analysisStart(path.c_str(), notifyResourceLoaded)) {
        notifyResourceLoaded();
    }
}

// Opens a top-level scene's state boundary outside the frame (init and deinit): the base state
// from the camera's view, as a frame would give it.
static void beginSceneOutsideFrame()
{
    viewReset();
    glStateSaveSceneBase();
    glStateBegin(nullptr);
}

// Closes what beginSceneOutsideFrame opened.
static void endSceneOutsideFrame()
{
    glStateEnd(nullptr);
}

// Initialises a scene's effect unless done, then the effects of its children, inside the scene's
// state boundary.
static void initSceneEffects(PlayerScene *scene)
{
    beginSceneOutsideFrame();
    if (scene->effect && !scene->effect->initialized) {
        initEffect(scene->effect, scene);
    }
    for (PlayerScene *child = scene->firstChild; child; child = child->next) {
        if (child->effect && !child->effect->initialized) {
            initEffect(child->effect, child);
        }
    }
    endSceneOutsideFrame();
}

// The GLOBALS effect builds the shader programs the scripts declared.
static void globalsInit()
{
    initShaders();
}

// The GLOBALS effect draws nothing.
static void globalsRun(PlayerScene *) {}

// The GLOBALS effect releases the shader programs.
static void globalsDeinit()
{
    deinitShaders();
}

// Registers the built-in GLOBALS effect and scene, first in the timeline.
static void addGlobalsScene()
{
    addPlayerEffect(GLOBALS_SCENE_NAME, "scene_globals", globalsInit, globalsRun, globalsDeinit);
    addPlayerScene(nullptr, GLOBALS_SCENE_NAME, GLOBALS_SCENE_NAME, "0:00", "#999:00");
}

// Where the stepped initialisation is: the next loading slice and its scene.
static struct {
    TimerCounter *counter = nullptr;
    PlayerScene *scene = nullptr;
    int slice = 0;
    int done = 1;
} initSteps;

void playerInitBegin()
{
    initSteps.counter = timerCounterStart("playerInit");
    clearScreenText();
    engineResourceCountsSet(0, 0);
    cameraInit();
    addGlobalsScene();
    jsRunPlayerScripts();
    player.phase = PHASE_SCRIPTS;
    lightingInit();
    setBaseOpenGlState();
    randomSeed(1);
    player.phase = PHASE_INITIALIZING;
    startMusicAnalysis();
    // NOTE: the font is ready before any effect's init, so text can be drawn into frame buffers
    // and textures there while the loading bar moves.
    fontInit();
    initSteps.scene = player.firstScene;
    initSteps.slice = 0;
    initSteps.done = 0;
}

int playerInitStep()
{
    if (initSteps.done || hookPollEvents()) {
        initSteps.done = 1;
        return 0;
    }
    startLoadingSlice(initSteps.slice++);
    if (!initSteps.scene) {
        initSteps.done = 1;
        return 0;
    }
    initSceneEffects(initSteps.scene);
    initSteps.scene = initSteps.scene->next;
    return 1;
}

void playerInitEnd()
{
    analysisWait();
    if (hookPollEvents()) {
        debugLog(LOG_PLAIN, "Initialization exit.");
    }
    engineResourceCountsSet(-1, 0);
    player.phase = PHASE_RUNNING;
    timerCounterEnd(initSteps.counter);
    initSteps = {};
}

void playerInit()
{
    playerInitBegin();
    while (playerInitStep()) {
    }
    playerInitEnd();
}

// Takes down a scene's initialised effects (its own, then its children's), inside the scene's
// state boundary.
static void deinitSceneEffects(PlayerScene *scene)
{
    beginSceneOutsideFrame();
    if (scene->effect && scene->effect->initialized) {
        player.currentScene = scene;
        deinitEffect(scene->effect);
    }
    for (PlayerScene *child = scene->firstChild; child; child = child->next) {
        if (child->effect && child->effect->initialized) {
            player.currentScene = child;
            deinitEffect(child->effect);
        }
    }
    endSceneOutsideFrame();
}

// Frees a scene record and its children.
static void freeScene(PlayerScene *scene)
{
    PlayerScene *child = scene->firstChild;
    while (child) {
        PlayerScene *next = child->next;
        free(child->name);
        free(child);
        child = next;
    }
    free(scene->name);
    free(scene);
}

void playerDeinit()
{
    TimerCounter *counter = timerCounterStart("playerDeinit");
    disableShaderProgram();
    PlayerScene *scene = player.firstScene;
    while (scene) {
        PlayerScene *next = scene->next;
        deinitSceneEffects(scene);
        freeScene(scene);
        scene = next;
    }
    player.firstScene = player.lastScene = player.currentScene = nullptr;
    player.sceneCount = 0;
    player.phase = PHASE_IDLE;
    PlayerEffect *effect = player.firstEffect;
    while (effect) {
        PlayerEffect *next = effect->next;
        assetWatchForget(effect);
        free(effect->name);
        free(effect->reference);
        free(effect->goodSource);
        free(effect);
        effect = next;
    }
    player.firstEffect = player.lastEffect = nullptr;
    player.effectCount = 0;
    fontDeinit();
    timerCounterEnd(counter);
}

void playerSetStateCheck(int on)
{
    player.stateCheck = on;
}

void setToolMode(int on)
{
    engineSetToolMode(on);
    player.stateCheck = on;
    setVerbose(on);
}

int isToolMode()
{
    return engineToolMode();
}

void playerForceRedraw()
{
    engineRequestRedraw();
}

void playerRequestRefresh(int deep)
{
    engineRequestRefresh(deep);
}

int playerGetRefreshRequest()
{
    return engineRefreshRequest();
}

void setResourceCount(int count)
{
    engineResourcesAnnounce(count);
}

void notifyResourceLoaded()
{
    if (engineResourceLoaded()) {
        playerDrawLoadingBarIfLoading();
    }
}

void playerGetResourceCounts(int *announced, int *loaded)
{
    engineResourceCounts(announced, loaded);
}

void playerSetMessageDisplay(int on)
{
    player.messageDisplay = on;
    if (on) {
        engineRequestRedraw();
    }
}

const char *getSceneName()
{
    return player.currentScene ? player.currentScene->name : nullptr;
}

float getSceneStartTime()
{
    return player.currentScene ? player.currentScene->startTime : 0;
}

float getSceneEndTime()
{
    return player.currentScene ? player.currentScene->endTime : 0;
}

// NOTE: the scene getters read the clock itself, so that a particle container's callback run
// for an earlier simulation step sees that step's time.
float getSceneTimeFromStart()
{
    return player.currentScene ? timerGetTime() - player.currentScene->startTime : 0;
}

float getSceneProgressPercent()
{
    const PlayerScene *scene = player.currentScene;
    return scene ? (timerGetTime() - scene->startTime) / (scene->endTime - scene->startTime) : 0;
}

void playerReset()
{
    if (player.firstScene || player.firstEffect) {
        playerDeinit();
    }
    player = {};
}
