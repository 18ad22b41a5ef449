// Calls that go up the layers, where a low module must have a higher one act now (the log's prefix,
// the music following the clock, the loading bar while a load waits, the events read while effects
// load), through a function the higher one sets at start-up (systemConnectLayers, system/main.cpp).
// What is only a value (tool mode, error flags, loading counters, requests) is plain state in
// system/debug/engineState. An unset hook does nothing and answers 0, so a low module works alone in a test.
#pragma once

// Who answers each upward call; set as a whole at start-up, before any worker thread runs.
struct EngineHooks {
    void (*logTime)(char *timeString);         // the log's time prefix "m:ss.mmm" (16 bytes): the clock
    unsigned long (*logThreadId)();            // the calling thread's id for log lines: the threads
    void (*musicPause)();                      // the clock paused or resumed: the music follows
    void (*musicSeek)(float seconds);          // the clock moved: the music follows
    void (*loadingWait)();                     // a load waits or made progress: the player draws its loading bar
    int (*pollEvents)();                       // read the events; 1 once the user asked to quit: the input reader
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
// Lets the loading bar be drawn while a load waits or after it made progress (the main thread draws).
void hookLoadingWait();
// Reads the events (keys, mouse, quit); 1 once the user asked to quit.
int hookPollEvents();
// Puts the 3D view of the engine camera back after the GL state layer left a 2D canvas.
void hookViewRestore();
