// SDL calls of the window: video start-up, mode, caption and buffer swap.
#pragma once

// Starts SDL video and sets the video flags, full screen and key repeat.
int windowInitSdl(int fullscreen, int hideCursor);
// Opens the SDL video mode with an OpenGL context; 1, or -1 on failure.
int windowOpenSdl(int width, int height);
// Sets the SDL caption.
void windowSetCaptionSdl(const char *caption);
// Sets a function that sees each drawn frame in the back buffer right before it is shown (null: none).
void windowSetBeforeSwap(void (*beforeSwap)());
// Shows the drawn frame.
void windowSwapBuffers();
// Shuts SDL down.
void windowDeinitSdl();
