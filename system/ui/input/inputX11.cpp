// X11: SDL 1.2 drops the position of a button event and reports the last motion's instead, so a
// press with no motion before it (right after the window opened) would land at the window's corner.
// The raw X event still carries where the button went down.
#include "system/ui/input/inputPlatform.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>

void inputPlatformInit()
{
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

int inputPlatformPointer(const SDL_Event *event, int *x, int *y)
{
    if (event->type != SDL_SYSWMEVENT || !event->syswm.msg || event->syswm.msg->subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    const XEvent &raw = event->syswm.msg->event.xevent;
    switch (raw.type) {
    case ButtonPress:
    case ButtonRelease:
        *x = raw.xbutton.x;
        *y = raw.xbutton.y;
        return 1;
    case MotionNotify:
        *x = raw.xmotion.x;
        *y = raw.xmotion.y;
        return 1;
    case EnterNotify:
        *x = raw.xcrossing.x;
        *y = raw.xcrossing.y;
        return 1;
    default:
        return 0;
    }
}
