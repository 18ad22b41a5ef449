// X11: SDL 1.2 drops the position of a button event and reports the last motion's instead, so a
// press with no motion before it (right after the window opened) would land at the window's corner.
// The X event still carries where the button went down: the reader looks at the pending X events
// before SDL takes them, and hands their positions to SDL's button events in the same order.
#include "system/ui/input/inputPlatform.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>

constexpr int PENDING_BUTTONS_MAX = 32;  // button events noted per input read; more are not placed

// One button event seen in the X queue.
struct PendingButton {
    int press;  // ButtonPress, else ButtonRelease
    int x, y;   // window pixels from the top left
};

static struct {
    PendingButton buttons[PENDING_BUTTONS_MAX];
    int count = 0;
    int next = 0;  // the next one to hand to an SDL event
} pending;

// Notes a button event of the X queue; never takes an event out of it.
static Bool noteButton(Display *, XEvent *event, XPointer)
{
    if ((event->type == ButtonPress || event->type == ButtonRelease) && pending.count < PENDING_BUTTONS_MAX) {
        pending.buttons[pending.count++] = {event->type == ButtonPress, event->xbutton.x, event->xbutton.y};
    }
    return False;
}

void inputPlatformInit()
{
    pending.count = pending.next = 0;
}

void inputPlatformPeek()
{
    // NOTE: SDL takes every pending X event when it is next polled, so what was noted before is gone.
    pending.count = pending.next = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
        return;
    }
    info.info.x11.lock_func();
    XEvent event;
    XCheckIfEvent(info.info.x11.display, &event, noteButton, nullptr);
    info.info.x11.unlock_func();
}

int inputPlatformButtonPosition(const SDL_Event *event, int *x, int *y)
{
    int press = event->type == SDL_MOUSEBUTTONDOWN;
    while (pending.next < pending.count) {
        const PendingButton &button = pending.buttons[pending.next++];
        if (button.press == press) {
            *x = button.x;
            *y = button.y;
            return 1;
        }
    }
    return 0;
}
