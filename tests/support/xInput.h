// Drives another process's SDL window with events sent through the X server (the real pointer
// and keyboard stay where they are), and reads the size of a window on the display.
#pragma once

#include <initializer_list>
#include <string>

// Sends a key press and release (an X key name such as "Return") to the window at root x, y.
bool xSendKey(int x, int y, const char *keyName);
// Sends a key press (or release) alone, to hold a key down, to the window at root x, y.
bool xSendKeyState(int x, int y, const char *keyName, bool press);
// Sends a key press and release with the left Ctrl key held around it, to the window at root x, y.
bool xSendControlKey(int x, int y, const char *keyName);
// Sends a chord to the window at root x, y: the keys (X key names) pressed in order, each with the
// modifiers of the ones before it held (Control_L, Shift_L), then released in reverse.
bool xSendChord(int x, int y, std::initializer_list<const char *> keys);
// Types text into the window at root x, y, one key a character: digits, '.', '-', 'e' and letters.
bool xTypeText(int x, int y, const char *text);
// Sends a left-button press at x0, y0, motions to x1, y1 in steps, and the release there, in root coordinates.
bool xSendDrag(int x0, int y0, int x1, int y1);
// Sends a wheel step (up or down) at root x, y.
bool xSendWheel(int x, int y, bool up);
// Sends a pointer motion to x, y and a left-button press and release there, in root coordinates.
bool xSendClick(int x, int y);
// Reads the size of the top-level window at root x, y; false when there is none.
bool xWindowSizeAt(int x, int y, int *width, int *height);
// Sends a pointer motion to x, y (from the top left) of this process's SDL window, leaving the real
// pointer alone; false without a window.
bool xSendMotionToOwnWindow(int x, int y);
// Sends a left-button press (or release) at x, y (from the top left) of this process's SDL window,
// with no motion before it; false without a window.
bool xSendButtonToOwnWindow(int x, int y, bool press);
// Sends a key press (or release) of an X key name to this process's SDL window; false without a window.
bool xSendKeyToOwnWindow(const char *keyName, bool press);
// Reads the caption of the top-level window at root x, y; false when there is none.
bool xWindowTitleAt(int x, int y, std::string *title);
