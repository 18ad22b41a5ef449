// Reads pixels of the display's root window; kept apart because X11's macros clash with GoogleTest.
#include "demoRun.h"
#include "glContext.h"

// NOTE: after GoogleTest's headers, which X11's macros (None, Bool, ...) would break.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

uint32_t screenPixel(int x, int y)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        return 0;
    }
    XImage *image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    uint32_t value = 0;
    if (image) {
        unsigned long pixel = XGetPixel(image, 0, 0);
        value = rgba((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return value;
}

uint32_t demoWindowPixel(int x, int y)
{
    return screenPixel(DEMO_WINDOW_X + x, DEMO_WINDOW_Y + y);
}
