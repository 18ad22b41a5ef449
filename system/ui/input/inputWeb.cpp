// The browser: SDL takes a button event's position from the page's mouse event itself, so the
// event already says where the button went down or up.
#include "system/ui/input/inputPlatform.h"

#include <SDL/SDL.h>

void inputPlatformInit()
{
}

void inputPlatformPeek()
{
}

int inputPlatformButtonPosition(const SDL_Event *event, int *x, int *y)
{
    *x = event->button.x;
    *y = event->button.y;
    return 1;
}
