// Reading captured frames back from the window's back buffer, through pixel buffer objects
// when the driver has them, so that a frame's pixels travel while the next one is drawn.
#pragma once

struct CaptureFrame;

// Prepares the read-back of width x height frames, with pixel buffer objects when allowed and the
// driver has them; returns 1 when they are used.
int captureReadbackInit(int width, int height, int allowPixelBuffers);
// Starts reading the bound read buffer into frame as BGRA rows, bottom row first; returns a frame
// whose pixels are complete, or null. Leaves the pixel store and the bound pack buffer as it found them.
CaptureFrame *captureReadbackPush(CaptureFrame *frame);
// Returns the last frame still in flight with its pixels complete, or null.
CaptureFrame *captureReadbackFlush();
// Frees the pixel buffer objects.
void captureReadbackDeinit();
