// The keyboard and the mouse as they are at this moment, for scripts that steer something by hand
// while the author works. The event reader tells which named keys go down and up; the mouse is SDL's.
#pragma once

// The index of a key name: "up", "down", "left", "right", "space", "shift", "ctrl", "pageup",
// "pagedown", "a" to "z" and "0" to "9"; -1 for any other name.
int inputHeldKeyCode(const char *name);
// 1 while the key of an index (from inputHeldKeyCode) is held down, else 0.
int inputHeldKey(int code);
// The event reader's report: an SDL key went down (down 1) or up (down 0); keys without a name are
// not kept.
void inputHeldNote(int sdlKey, int down);
// Forgets every key held (the window lost the keyboard, or the video mode opened).
void inputHeldClear();
// The mouse pointer in window pixels from the top left, and its buttons held (bit 0 the left, bit 1
// the middle, bit 2 the right).
void inputHeldMouse(int *x, int *y, int *buttons);
// 1 while a named key or a mouse button is held down.
int inputHeldAny();
