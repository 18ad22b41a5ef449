// Keyboard and mouse during playback: quitting, the author's controls in tool mode,
// and the input state the spline editor reads.
#pragma once

constexpr int SPLINE_EDITOR_PICK_RADIUS = 4;  // pixels, at start-up
constexpr int SPLINE_EDITOR_LINE_WIDTH = 3;   // pixels, at start-up

struct InputState {
    int userExit = 0;  // sticky: the user asked to quit
    int mouseX = 0, mouseY = 0;  // window pixels, y from the bottom edge
    unsigned char mouseDown = 0, mouseReleased = 0;
    unsigned char shiftHeld = 0, ctrlHeld = 0;
    unsigned char returnPressed = 0, zPressed = 0, deletePressed = 0, f1Pressed = 0, f2Pressed = 0;
    int logOverlayShown = 0;
    int splineEditorPickRadius = SPLINE_EDITOR_PICK_RADIUS;  // pixels
    int splineEditorLineWidth = SPLINE_EDITOR_LINE_WIDTH;    // pixels
};

// Resets the input state to its start-up values.
void inputInit();
// Reads the event queue and applies the keys and the mouse (tool keys pressed while the demo loads
// wait until it has loaded); 1 once the user asked to quit.
int inputPollEvents();
// Returns the input state of the latest call.
const InputState *inputGetState();
