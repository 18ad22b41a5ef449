// The program's entry: start up, run, shut down.
#include "system/capture/capture.h"
#include "system/main.h"

int main(int argc, char **argv)
{
    systemInit(argc, argv);
    systemRun();
    systemDeinit();
    return captureExitStatus();
}
