// The program's entry: start up, run, shut down.
#include "system/capture/capture.h"
#include "system/main.h"

// On Windows SDL.h renames main to the SDL_main that SDL's entry wrapper calls.
#include <SDL/SDL.h>

int main(int argc, char **argv)
{
    systemInit(argc, argv);
    systemRun();
    systemDeinit();
    return captureExitStatus();
}
