// Reading captured frames back from the window's back buffer, through pixel buffer objects
// when the driver has them, so that a frame's pixels travel while the next one is drawn.
#pragma once

struct CaptureFrame;

// Prepares the read-back of width x height frames; 1 when pixel buffer objects are used.
int captureReadbackInit(int width, int height);
// Starts reading the back buffer into frame; returns a frame whose pixels are complete, or null.
CaptureFrame *captureReadbackPush(CaptureFrame *frame);
// Returns the last frame still in flight with its pixels complete, or null.
CaptureFrame *captureReadbackFlush();
// Frees the pixel buffer objects.
void captureReadbackDeinit();
