// The engine's spine: command line, start-up, the main loops and shutdown.
#pragma once

// Sets who answers the calls that go up the layers and gives the script host its functions; the first
// step of start-up (tests call it after resetting the modules).
void systemConnectLayers();
// Applies the command-line switches; 1 when all were understood, 0 after the usage text.
int handleCommandLineArguments(int argc, char **argv);
// Brings the engine up; ends the process with status 1 when it can't.
void systemInit(int argc, char **argv);
// Starts music and clock and runs the demo loop or the spline editor loop.
void systemRun();
// Takes the engine down.
void systemDeinit();
