// The keyboard and the mouse as they are at this moment, for scripts that steer something by hand
// while the author works (the event reader keeps SDL's key and button state current).
#pragma once

// The SDL key of a key name: "up", "down", "left", "right", "space", "shift", "ctrl", "pageup",
// "pagedown", "a" to "z" and "0" to "9"; -1 for any other name.
int inputHeldKeyCode(const char *name);
// 1 while the key of an SDL key code (from inputHeldKeyCode) is held down, else 0.
int inputHeldKey(int code);
// The mouse pointer in window pixels from the top left, and its buttons held (bit 0 the left, bit 1
// the middle, bit 2 the right).
void inputHeldMouse(int *x, int *y, int *buttons);
// 1 while any key or mouse button is held down.
int inputHeldAny();
