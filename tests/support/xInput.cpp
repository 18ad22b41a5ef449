// Kept apart because X11's macros clash with GoogleTest.
#include "xInput.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The deepest window at root x, y (its position in it in wx, wy), or None.
static Window windowAt(Display *display, int x, int y, int *wx, int *wy)
{
    Window root = DefaultRootWindow(display), found = None, child = None;
    Window parent = root;
    while (XTranslateCoordinates(display, root, parent, x, y, wx, wy, &child) && child != None) {
        found = parent = child;
    }
    if (found != None) {
        XTranslateCoordinates(display, root, found, x, y, wx, wy, &child);
    }
    return found;
}

// Fills the fields that key, button and motion events share, for a window at root x, y.
template <typename Event>
static void placeEvent(Event *event, Display *display, Window window, int wx, int wy, int x, int y)
{
    event->display = display;
    event->window = window;
    event->root = DefaultRootWindow(display);
    event->x = wx;
    event->y = wy;
    event->x_root = x;
    event->y_root = y;
    event->same_screen = True;
}

// Opens the display, finds the window at root x, y and hands it to send; false when there is none.
template <typename Send>
static bool sendAt(int x, int y, Send send)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    int wx = 0, wy = 0;
    Window window = windowAt(display, x, y, &wx, &wy);
    if (window != None) {
        send(display, window, wx, wy);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != None;
}

bool xSendKey(int x, int y, const char *keyName)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XKeyEvent &key = event.xkey;
        placeEvent(&key, display, window, wx, wy, x, y);
        key.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
        key.type = KeyPress;
        XSendEvent(display, window, True, KeyPressMask, &event);
        key.type = KeyRelease;
        XSendEvent(display, window, True, KeyReleaseMask, &event);
    });
}

bool xSendControlKey(int x, int y, const char *keyName)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XKeyEvent &key = event.xkey;
        placeEvent(&key, display, window, wx, wy, x, y);
        const KeyCode control = XKeysymToKeycode(display, XStringToKeysym("Control_L"));
        const KeyCode pressed = XKeysymToKeycode(display, XStringToKeysym(keyName));
        const struct {
            KeyCode code;
            int type;
            unsigned state;
            long mask;
        } steps[] = {{control, KeyPress, 0, KeyPressMask},
                     {pressed, KeyPress, ControlMask, KeyPressMask},
                     {pressed, KeyRelease, ControlMask, KeyReleaseMask},
                     {control, KeyRelease, ControlMask, KeyReleaseMask}};
        for (const auto &step : steps) {
            key.keycode = step.code;
            key.type = step.type;
            key.state = step.state;
            XSendEvent(display, window, True, step.mask, &event);
        }
    });
}

bool xSendClick(int x, int y)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XMotionEvent &motion = event.xmotion;
        placeEvent(&motion, display, window, wx, wy, x, y);
        motion.type = MotionNotify;
        XSendEvent(display, window, True, PointerMotionMask, &event);
        XEvent press = {};
        XButtonEvent &button = press.xbutton;
        placeEvent(&button, display, window, wx, wy, x, y);
        button.button = Button1;
        button.type = ButtonPress;
        XSendEvent(display, window, True, ButtonPressMask, &press);
        button.type = ButtonRelease;
        button.state = Button1Mask;
        XSendEvent(display, window, True, ButtonReleaseMask, &press);
    });
}

bool xWindowSizeAt(int x, int y, int *width, int *height)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    Window root = DefaultRootWindow(display), child = None;
    int wx = 0, wy = 0;
    bool found = XTranslateCoordinates(display, root, root, x, y, &wx, &wy, &child) && child != None;
    if (found) {
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display, child, &attributes) != 0;
        if (found) {
            *width = attributes.width;
            *height = attributes.height;
        }
    }
    XCloseDisplay(display);
    return found;
}

// Sends one event, filled in by fill, to this process's SDL window; false without a window.
template <typename Fill>
static bool sendToOwnWindow(long mask, Fill fill)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    XEvent event = {};
    fill(&event, display, info.info.x11.window);
    XSendEvent(display, info.info.x11.window, False, mask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

bool xSendMotionToOwnWindow(int x, int y)
{
    return sendToOwnWindow(PointerMotionMask, [&](XEvent *event, Display *display, Window window) {
        XMotionEvent &motion = event->xmotion;
        motion.type = MotionNotify;
        placeEvent(&motion, display, window, x, y, x, y);
    });
}

bool xSendButtonToOwnWindow(int x, int y, bool press)
{
    return sendToOwnWindow(press ? ButtonPressMask : ButtonReleaseMask,
                           [&](XEvent *event, Display *display, Window window) {
                               XButtonEvent &button = event->xbutton;
                               button.type = press ? ButtonPress : ButtonRelease;
                               placeEvent(&button, display, window, x, y, x, y);
                               button.button = Button1;
                               button.state = press ? 0 : Button1Mask;
                           });
}

bool xWindowTitleAt(int x, int y, std::string *title)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    Window root = DefaultRootWindow(display), child = None;
    int wx = 0, wy = 0;
    bool found = XTranslateCoordinates(display, root, root, x, y, &wx, &wy, &child) && child != None;
    char *name = nullptr;
    found = found && XFetchName(display, child, &name) && name;
    if (found) {
        *title = name;
        XFree(name);
    }
    XCloseDisplay(display);
    return found;
}
