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

bool xSendKey(int x, int y, const char *keyName)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    int wx = 0, wy = 0;
    Window window = windowAt(display, x, y, &wx, &wy);
    if (window != None) {
        XEvent event = {};
        XKeyEvent &key = event.xkey;
        key.display = display;
        key.window = window;
        key.root = DefaultRootWindow(display);
        key.x = wx;
        key.y = wy;
        key.x_root = x;
        key.y_root = y;
        key.same_screen = True;
        key.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
        key.type = KeyPress;
        XSendEvent(display, window, True, KeyPressMask, &event);
        key.type = KeyRelease;
        XSendEvent(display, window, True, KeyReleaseMask, &event);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != None;
}

bool xSendClick(int x, int y)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    int wx = 0, wy = 0;
    Window window = windowAt(display, x, y, &wx, &wy);
    if (window != None) {
        XEvent event = {};
        XMotionEvent &motion = event.xmotion;
        motion.type = MotionNotify;
        motion.display = display;
        motion.window = window;
        motion.root = DefaultRootWindow(display);
        motion.x = wx;
        motion.y = wy;
        motion.x_root = x;
        motion.y_root = y;
        motion.same_screen = True;
        XSendEvent(display, window, True, PointerMotionMask, &event);
        XEvent press = {};
        XButtonEvent &button = press.xbutton;
        button.display = display;
        button.window = window;
        button.root = DefaultRootWindow(display);
        button.x = wx;
        button.y = wy;
        button.x_root = x;
        button.y_root = y;
        button.same_screen = True;
        button.button = Button1;
        button.type = ButtonPress;
        XSendEvent(display, window, True, ButtonPressMask, &press);
        button.type = ButtonRelease;
        button.state = Button1Mask;
        XSendEvent(display, window, True, ButtonReleaseMask, &press);
        XFlush(display);
    }
    XCloseDisplay(display);
    return window != None;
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

bool xSendMotionToOwnWindow(int x, int y)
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
    XMotionEvent &motion = event.xmotion;
    motion.type = MotionNotify;
    motion.display = display;
    motion.window = info.info.x11.window;
    motion.root = DefaultRootWindow(display);
    motion.x = x;
    motion.y = y;
    motion.same_screen = True;
    XSendEvent(display, info.info.x11.window, False, PointerMotionMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}
