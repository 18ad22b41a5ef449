// Keyboard and mouse during playback: quitting, the author's controls in tool mode,
// and the input state the spline editor reads.
#pragma once

struct InputState {
    int userExit;  // sticky: the user asked to quit
    int mouseX, mouseY;  // window pixels, y from the bottom edge
    unsigned char mouseDown, mouseReleased;
    unsigned char shiftHeld, ctrlHeld;
    unsigned char returnPressed, zPressed, deletePressed, f1Pressed, f2Pressed;
    int logOverlayShown;
    int splineEditorPickRadius;  // pixels
    int splineEditorLineWidth;   // pixels
};

// Resets the input state to its start-up values.
void inputInit();
// Reads the event queue and applies the controls; 1 when the user asked to quit.
int isUserExit();
// Returns the input state of the latest call.
const InputState *inputGetState();
