// The player: the demo's timeline of scenes and effects, tool mode and refresh.
#pragma once

#include <cstdint>

constexpr int PLAYER_EFFECT_NATIVE = 0;
constexpr int PLAYER_EFFECT_SCRIPT = 1;
constexpr int PLAYER_EFFECT_SHADER = 2;

struct PlayerScene;

typedef void (*PlayerEffectInit)();
typedef void (*PlayerEffectRun)(PlayerScene *scene);
typedef void (*PlayerEffectDeinit)();

struct PlayerEffect {
    char *name;
    char *reference;           // resolved file of script and shader effects; tag of native ones
    int fileChanged;           // script effects: the watcher saw a new version of the reference file
    PlayerEffectInit init;
    PlayerEffectRun run;
    PlayerEffectDeinit deinit;
    int initialized;
    int stateReported;  // the effect was named once for GL state it left behind
    int type;  // PLAYER_EFFECT_NATIVE, _SCRIPT or _SHADER, by the reference's ending
    char *goodSource;     // script effects: the text of the last version that loaded without error, or null
    unsigned goodLength;  // bytes of goodSource
    PlayerEffect *next;
};

struct PlayerScene {
    char *name;
    float startTime, endTime;  // absolute demo seconds, active over [start, end)
    PlayerEffect *effect;      // or null for a container of child scenes
    float progress, time, timeLeft;
    PlayerScene *next;
    PlayerScene *firstChild, *lastChild;
};

// Sets tool mode (which also makes the log verbose).
void setToolMode(int on);
// Returns 1 in tool mode.
int isToolMode();
// Compares the GL state after every effect with its scene's start and names each effect that
// left it different, once (on in tool mode).
void playerSetStateCheck(int on);
// Declares an effect; a name declared before returns the existing effect.
PlayerEffect *addPlayerEffect(const char *name, const char *reference, PlayerEffectInit init, PlayerEffectRun run,
                              PlayerEffectDeinit deinit);
// Declares a scene at top level (parent null) or as a child of a top-level scene.
PlayerScene *addPlayerScene(PlayerScene *parent, const char *name, const char *effectName, const char *startTime,
                            const char *endTime);
// Returns the top-level scene of that name, or null.
PlayerScene *getPlayerScene(const char *name);
// Returns the first top-level scene in declaration order, or null.
PlayerScene *getPlayerScenes();
// Initialises an effect for a scene.
void initEffect(PlayerEffect *effect, PlayerScene *scene);
// Runs an effect for a scene (reloading a changed script in tool mode).
void runEffect(PlayerEffect *effect, PlayerScene *scene);
// Takes an effect down.
void deinitEffect(PlayerEffect *effect);
// Declares the effects and scenes and initialises every effect: playerInitBegin, the steps, playerInitEnd.
void playerInit();
// Runs the scripts that declare the effects and scenes; the first step of playerInit.
void playerInitBegin();
// Initialises the next scene's effects (the loading bar moves a slice); 0 once every scene is done
// (the font loaded) or the user quit. The browser runs one step per frame, so that the bar shows.
int playerInitStep();
// Waits for the music's analysis and ends the loading; the last step of playerInit.
void playerInitEnd();
// Starts analysing the music the settings named, so that it goes on beside the start-up menu and the
// window's opening; playerInit waits for it.
void playerStartMusicAnalysis();
// Runs the effects of the active scenes.
void playerRun();
// Draws one frame of the demo loop.
void playerRefresh();
// Takes every effect down and forgets the timeline.
void playerDeinit();
// Takes the timeline down when there is one and puts every player setting back to its start-up value.
void playerReset();
// Draws the next frame even while paused.
void playerForceRedraw();
// Requests a rebuild of the demo from its scripts: 0 shallow, 1 deep.
void playerRequestRefresh(int deep);
// Returns the pending refresh request: -1 none, 0 shallow, 1 deep.
int playerGetRefreshRequest();
// Adds count resources to those the loading bar waits for.
void setResourceCount(int count);
// Reports one announced resource loaded.
void notifyResourceLoaded();
// Returns the resources announced and loaded so far (announced is -1 after initialisation).
void playerGetResourceCounts(int *announced, int *loaded);
// Draws the loading bar while effects are being initialised.
void playerDrawLoadingBarIfLoading();
// Returns 1 while the demo's scripts are read or its effects initialised (at start-up or in a rebuild).
int playerIsLoading();
// Shows or hides the on-screen message overlay.
void playerSetMessageDisplay(int on);
// Returns the name of the scene being initialised or run, or null.
const char *getSceneName();
// Returns the current scene's start time in seconds.
float getSceneStartTime();
// Returns the current scene's end time in seconds.
float getSceneEndTime();
// Returns the seconds since the current scene started.
float getSceneTimeFromStart();
// Returns the current scene's progress, 0 at its start towards 1 at its end.
float getSceneProgressPercent();
