// The engine's spine: command line, start-up, the main loops and shutdown.
#pragma once

// Sets who answers the calls that go up the layers and gives the script host its functions; the first
// step of start-up (tests call it after resetting the modules).
void systemConnectLayers();
// Applies the command-line switches; 1 when all were understood, 0 after the usage text.
int handleCommandLineArguments(int argc, char **argv);
// Brings the engine up; ends the process with status 1 when it can't: systemInitBegin, the player's
// initialisation (system/player/player.h: playerInit, or its steps), systemInitEnd.
void systemInit(int argc, char **argv);
// Start-up up to the player's initialisation: command line, scripts' settings, window, extensions, sync.
void systemInitBegin(int argc, char **argv);
// Start-up after the player's initialisation: the worker queues closed, the spline editor set up.
void systemInitEnd();
// Starts music and clock and runs the demo loop or the spline editor loop: systemStart, the frames,
// systemFinish.
void systemRun();
// Starts music and clock (and the demo loop's frame counts); the first step of systemRun.
void systemStart();
// One turn of the demo loop: clock, sync, music, the frame drawn; 0 once the demo has ended or the
// user quit (nothing was done then). The desktop calls it in a loop, the browser once per frame.
int systemFrame();
// Logs how the demo loop went and that the demo ended; the last step of systemRun.
void systemFinish();
// Takes the engine down.
void systemDeinit();
