// Kept apart because X11's macros clash with GoogleTest.
#include "xInput.h"

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

// The deepest window at root x, y (its position in it in wx, wy), or None.
static Window windowAt(Display *display, int x, int y, int *wx, int *wy)
{
    // Found stays None when the point lies on the bare root window, which is how the callers learn
    // that no window is there.
    Window root = DefaultRootWindow(display), found = None, child = None;
    Window parent = root;
    // Each pass asks which mapped child of parent contains the point and steps down into it, until
    // a window has no child there. With nested windows this goes from the top-level window to the
    // innermost one.
    while (XTranslateCoordinates(display, root, parent, x, y, wx, wy, &child) && child != None) {
        found = parent = child;
    }
    if (found != None) {
        XTranslateCoordinates(display, root, found, x, y, wx, wy, &child);
    }
    return found;
}

// A server time for the next key event: SDL takes a release and a press of the same key at the same
// time for a held key's repeat and drops them, so each event is stamped 10 ms after the one before.
static Time nextKeyTime()
{
    // Shared by all key senders of the process, so times keep rising across separate calls: the
    // first event gets 1010, the next 1020.
    static Time time = 1000;
    time += 10;
    return time;
}

// Fills the fields that key, button and motion events share, for a window at root x, y.
template <typename Event>
static void placeEvent(Event *event, Display *display, Window window, int wx, int wy, int x, int y)
{
    // Xlib's key, button and motion structs are separate types with these same field names, hence
    // the template. Type, time, modifier state and the key or button are left to the caller, so an
    // event can be placed again without losing them.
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
    // Each call uses a connection of its own, closed before returning, so send must not keep the
    // display.
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    int wx = 0, wy = 0;
    Window window = windowAt(display, x, y, &wx, &wy);
    if (window != None) {
        send(display, window, wx, wy);
        // XSendEvent only queues requests in Xlib's buffer; the flush passes them to the server.
        XFlush(display);
    }
    XCloseDisplay(display);
    // True means that a window was found and send ran, not that the program there has handled the
    // events.
    return window != None;
}

// Taps one key, given by its X keysym name such as "Return" or "a". The state field stays 0, so
// the key arrives with no modifier held.
bool xSendKey(int x, int y, const char *keyName)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XKeyEvent &key = event.xkey;
        placeEvent(&key, display, window, wx, wy, x, y);
        key.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
        key.type = KeyPress;
        key.time = nextKeyTime();
        // Propagate is True here and in the other senders that go through sendAt: if no client
        // selects this event on the innermost window, the server offers it to the nearest ancestor
        // where one does. That matters for SDL, which takes keys on its outer window.
        XSendEvent(display, window, True, KeyPressMask, &event);
        key.type = KeyRelease;
        key.time = nextKeyTime();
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
            // X reports the modifiers as they were just before an event. The press of Control
            // therefore carries 0, while its own release still carries ControlMask.
            long mask;
        } steps[] = {{control, KeyPress, 0, KeyPressMask},
                     {pressed, KeyPress, ControlMask, KeyPressMask},
                     {pressed, KeyRelease, ControlMask, KeyReleaseMask},
                     {control, KeyRelease, ControlMask, KeyReleaseMask}};
        for (const auto &step : steps) {
            key.keycode = step.code;
            key.type = step.type;
            key.state = step.state;
            key.time = nextKeyTime();
            XSendEvent(display, window, True, step.mask, &event);
        }
    });
}

// Presses the keys in the order given and releases them in reverse, as a hand holding modifiers
// would. For Control_L, Shift_L, s the presses carry no modifier, Control, then Control and Shift;
// the releases carry Control and Shift, Control and Shift, then Control.
bool xSendChord(int x, int y, std::initializer_list<const char *> keys)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XKeyEvent &key = event.xkey;
        placeEvent(&key, display, window, wx, wy, x, y);
        std::vector<KeyCode> codes;
        std::vector<unsigned> states;
        unsigned state = 0;
        for (const char *name : keys) {
            KeySym sym = XStringToKeysym(name);
            codes.push_back(XKeysymToKeycode(display, sym));
            // Remembers the modifiers held before this press; the release loop reads them back.
            states.push_back(state);
            key.keycode = codes.back();
            key.type = KeyPress;
            key.state = state;
            key.time = nextKeyTime();
            XSendEvent(display, window, True, KeyPressMask, &event);
            // Only the left Control and Shift keys add a modifier bit. Another key is still
            // pressed and held, but the later events do not show it in their state.
            state |= sym == XK_Control_L ? ControlMask : sym == XK_Shift_L ? ShiftMask : 0;
        }
        // The test comes before the decrement, so the unsigned index ends at 0 without wrapping,
        // and an empty list skips the loop.
        for (size_t i = codes.size(); i-- > 0;) {
            key.keycode = codes[i];
            key.type = KeyRelease;
            // The state before the next key's press is the state after this key's press, which is
            // also what holds when this key is released. The last key has no successor and takes
            // the final state.
            key.state = i + 1 < codes.size() ? states[i + 1] : state;
            key.time = nextKeyTime();
            XSendEvent(display, window, True, KeyReleaseMask, &event);
        }
    });
}

// Taps the characters one by one, looking the window up again for each. It stops at the first
// character that finds no window, when earlier ones have already been sent; an empty text returns
// true without looking.
bool xTypeText(int x, int y, const char *text)
{
    for (const char *c = text; *c; c++) {
        char name[2] = {*c, '\0'};
        // Letters and digits are their own keysym names, but punctuation has words: "1.5" is sent
        // as 1, period, 5. Another punctuation mark needs its own case here.
        const char *key = *c == '.' ? "period" : *c == '-' ? "minus" : name;
        if (!xSendKey(x, y, key)) {
            return false;
        }
    }
    return true;
}

// Drags with the left button from x0, y0 to x1, y1 in root coordinates. The window under the start
// point receives the whole drag, even where the path leaves it, as it would while a real button
// press holds the pointer.
bool xSendDrag(int x0, int y0, int x1, int y1)
{
    constexpr int STEPS = 8;
    return sendAt(x0, y0, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XButtonEvent &button = event.xbutton;
        placeEvent(&button, display, window, wx, wy, x0, y0);
        button.button = Button1;
        button.type = ButtonPress;
        XSendEvent(display, window, True, ButtonPressMask, &event);
        for (int step = 1; step <= STEPS; step++) {
            // Motion needs an event of its own: the structs share one union, and writing into the
            // press event would overwrite the button fields that the release uses again.
            XEvent moved = {};
            XMotionEvent &motion = moved.xmotion;
            // Multiplying before dividing makes the last step land exactly on the end point. From
            // 10 to 30 the steps are 12, 15, 17, 20, 22, 25, 27, 30.
            int x = x0 + (x1 - x0) * step / STEPS, y = y0 + (y1 - y0) * step / STEPS;
            // The window position moves by the same offset as the root position, so it may become
            // negative or exceed the window's size.
            placeEvent(&motion, display, window, wx + x - x0, wy + y - y0, x, y);
            motion.type = MotionNotify;
            motion.state = Button1Mask;
            XSendEvent(display, window, True, PointerMotionMask | Button1MotionMask, &moved);
        }
        placeEvent(&button, display, window, wx + x1 - x0, wy + y1 - y0, x1, y1);
        button.type = ButtonRelease;
        button.state = Button1Mask;
        XSendEvent(display, window, True, ButtonReleaseMask, &event);
    });
}

bool xSendWheel(int x, int y, bool up)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XButtonEvent &button = event.xbutton;
        placeEvent(&button, display, window, wx, wy, x, y);
        // The X core protocol reports the wheel as buttons: 4 for up and 5 for down, with one
        // press and release per notch.
        button.button = up ? Button4 : Button5;
        button.type = ButtonPress;
        XSendEvent(display, window, True, ButtonPressMask, &event);
        button.type = ButtonRelease;
        XSendEvent(display, window, True, ButtonReleaseMask, &event);
    });
}

bool xSendClick(int x, int y)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XMotionEvent &motion = event.xmotion;
        placeEvent(&motion, display, window, wx, wy, x, y);
        motion.type = MotionNotify;
        // The pointer moves first, so that the receiver already has it at x, y when the press
        // arrives.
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

// Measures the top-level window at root x, y, not the innermost one that windowAt finds. Width and
// height are written only when the result is true.
bool xWindowSizeAt(int x, int y, int *width, int *height)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    Window root = DefaultRootWindow(display), child = None;
    int wx = 0, wy = 0;
    // Translating from the root to itself changes no coordinates; the call is made for child, the
    // root's direct child at that point.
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
static bool sendToOwnWindow(long mask, Fill fill, bool keyboard = false)
{
    SDL_SysWMinfo info;
    // SDL reads the version to know which layout of the struct the caller has, so it must be
    // filled in before the call.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    // Window ids are valid across the whole X server, so a second connection can send to SDL's
    // window without touching SDL's own.
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return false;
    }
    // NOTE: SDL takes key events on its outer (manager's) window, the pointer on its inner one.
    Window window = keyboard ? info.info.x11.wmwindow : info.info.x11.window;
    XEvent event = {};
    fill(&event, display, window);
    // Propagate is False, so the event goes only to clients that select mask on this very window.
    // The mask must therefore match the event type that fill sets, and keyboard must pick the
    // right window.
    XSendEvent(display, window, False, mask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

// Takes x and y relative to the window, unlike the senders above, which take root coordinates. It
// needs no lookup by position, so a window covering this one does not matter.
bool xSendMotionToOwnWindow(int x, int y)
{
    return sendToOwnWindow(PointerMotionMask, [&](XEvent *event, Display *display, Window window) {
        XMotionEvent &motion = event->xmotion;
        motion.type = MotionNotify;
        // The window's place on the screen is not looked up; the same numbers also serve as root
        // coordinates.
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
                               // The state describes the moment before the event: nothing held at
                               // the press, the left button held at the release.
                               button.state = press ? 0 : Button1Mask;
                           });
}

// Sends one half of a key tap, so that a test can draw frames while the key is down. The caller
// sends the matching release itself.
bool xSendKeyState(int x, int y, const char *keyName, bool press)
{
    return sendAt(x, y, [&](Display *display, Window window, int wx, int wy) {
        XEvent event = {};
        XKeyEvent &key = event.xkey;
        placeEvent(&key, display, window, wx, wy, x, y);
        key.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
        key.type = press ? KeyPress : KeyRelease;
        key.time = nextKeyTime();
        XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
    });
}

bool xSendKeyToOwnWindow(const char *keyName, bool press)
{
    return sendToOwnWindow(press ? KeyPressMask : KeyReleaseMask, [&](XEvent *event, Display *display, Window window) {
        XKeyEvent &key = event->xkey;
        // Key events are not aimed by position here, so all coordinates are 0.
        placeEvent(&key, display, window, 0, 0, 0, 0);
        key.type = press ? KeyPress : KeyRelease;
        key.keycode = XKeysymToKeycode(display, XStringToKeysym(keyName));
        // The true passed below selects SDL's outer window, where it takes keys.
        key.time = nextKeyTime();
    }, true);
}

// Reads the title of the root's direct child at that point, without going down into nested
// windows. Title is written only when the result is true; a window without a name gives false.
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
    // The name is fetched only if a window was found, and the pointer is checked because it stays
    // null without one.
    found = found && XFetchName(display, child, &name) && name;
    if (found) {
        *title = name;
        // Xlib allocated the name, so it is released with XFree once the string has its copy.
        XFree(name);
    }
    XCloseDisplay(display);
    return found;
}
