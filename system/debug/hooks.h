// Calls that go up the layers: a low module tells a higher one something, or asks it, through a
// function the higher one sets at start-up (systemConnectLayers, system/main.cpp). An unset hook does
// nothing and answers 0, so a low module works alone in a test.
#pragma once

// The error flags the window's caption shows after the title.
constexpr int WINDOW_ERROR_JS = 0;      // "JS ERROR": a script failed
constexpr int WINDOW_ERROR_GLSL = 1;    // "GLSL ERROR": a shader did not compile or a program did not link
constexpr int WINDOW_ERROR_OPENGL = 2;  // "OpenGL ERROR": OpenGL reported an error after an effect or scene
constexpr int WINDOW_ERROR_FLAG_COUNT = 3;

// Who answers each upward call; set as a whole at start-up, before any worker thread runs.
struct EngineHooks {
    void (*logTime)(char *timeString);         // the log's time prefix "m:ss.mmm" (16 bytes): the clock
    unsigned long (*logThreadId)();            // the calling thread's id for log lines: the threads
    void (*musicPause)();                      // the clock paused or resumed: the music follows
    void (*musicSeek)(float seconds);          // the clock moved: the music follows
    void (*captionSuffix)(const char *text);   // the clock's or loop's caption text: the window
    void (*errorFlagRaised)(int flag);         // a WINDOW_ERROR_* for the caption: the window
    int (*toolMode)();                         // 1 in tool mode: the player
    void (*loadingWait)();                     // the worker pool waits: the player draws its loading bar
    void (*resourcesAnnounced)(int count);     // count more resources to load: the player's loading bar
    void (*resourceLoaded)();                  // one announced resource loaded (any thread): the loading bar
    void (*refreshWanted)(int deep);           // a rebuild of the demo, 0 shallow or 1 deep: the player
    void (*redrawWanted)();                    // draw the next frame even while paused: the player
    int (*userExitWanted)();                   // 1 once the user asked to quit: the input reader
    void (*viewRestore)();                     // the GL state layer left a 2D canvas: the camera's 3D view
};

// Sets every hook at once (a null member: nobody answers).
void hooksSet(const EngineHooks *hooks);
// Writes the log's time prefix ("0:00.000" with no clock).
void hookLogTime(char *timeString);
// Returns the calling thread's id for log lines (0 with no thread module).
unsigned long hookLogThreadId();
// Tells the music that the clock paused or resumed.
void hookMusicPause();
// Tells the music that the clock moved to seconds.
void hookMusicSeek(float seconds);
// Shows text after the caption's title and error flags.
void hookCaptionSuffix(const char *text);
// Raises a caption error flag (WINDOW_ERROR_*).
void hookErrorFlagRaised(int flag);
// Returns 1 in tool mode.
int hookToolMode();
// Lets the loading bar be drawn while the worker pool waits.
void hookLoadingWait();
// Announces count more resources to the loading bar.
void hookResourcesAnnounced(int count);
// Reports one announced resource loaded (safe from any thread).
void hookResourceLoaded();
// Asks for a rebuild of the demo from its scripts: 0 shallow, 1 deep.
void hookRefreshWanted(int deep);
// Asks for the next frame to be drawn even while paused.
void hookRedrawWanted();
// Returns 1 once the user asked to quit.
int hookUserExitWanted();
// Puts the 3D view of the engine camera back after the GL state layer left a 2D canvas.
void hookViewRestore();
