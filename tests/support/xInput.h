// Drives another process's SDL window with events sent through the X server (the real pointer
// and keyboard stay where they are), and reads the size of a window on the display.
#pragma once

#include <string>

// Sends a key press and release (an X key name such as "Return") to the window at root x, y.
bool xSendKey(int x, int y, const char *keyName);
// Sends a key press and release with the left Ctrl key held around it, to the window at root x, y.
bool xSendControlKey(int x, int y, const char *keyName);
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
// Reads the caption of the top-level window at root x, y; false when there is none.
bool xWindowTitleAt(int x, int y, std::string *title);
