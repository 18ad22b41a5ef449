// Sleeping on Linux and Windows: SDL's delay.
#include "system/timer/sleep.h"

#include <SDL/SDL.h>

void sleepMilliseconds(unsigned ms)
{
    SDL_Delay(ms);
}
