// The capture's PNG encoders: a small pool of threads that compress read-back frames and
// write them, so that encoding overlaps the drawing of the next frames.
#pragma once

#include <string>
#include <vector>

constexpr int CAPTURE_ENCODER_MAX_THREADS = 4;
constexpr int CAPTURE_ENCODER_QUEUE_FRAMES = 8;  // frames waiting at most; the capture waits beyond that
constexpr int CAPTURE_PNG_LEVEL = 1;             // zlib level: fast, files about a third larger than level 6

// One read-back frame: BGRA rows, bottom row first, as OpenGL reads them.
struct CaptureFrame {
    std::string path;
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

// Writes a BGRA frame (bottom row first) as an 8-bit RGB PNG, top row first; 1, or 0 with why in reason
// (after a log line when reason is null).
int captureWritePng(const CaptureFrame *frame, std::string *reason = nullptr);
// Starts the pool with that many threads (1 to CAPTURE_ENCODER_MAX_THREADS).
void captureEncoderStart(int threads);
// Returns a frame whose pixel buffer can be reused (its size is the caller's to set).
CaptureFrame *captureEncoderTakeFrame();
// Hands a frame to the pool, which writes it and recycles it; waits while the queue is full.
void captureEncoderSubmit(CaptureFrame *frame);
// Waits for every queued frame, stops the threads and returns how many frames could not be written.
int captureEncoderFinish();
// Returns 1 once a frame could not be written (the frames queued after it are dropped), with the
// lowest-numbered such frame and why in failure, and the frames written so far in written (either may be null).
int captureEncoderFailed(std::string *failure, int *written);
// Returns the seconds the main thread spent waiting for a full queue since the start.
double captureEncoderWaitSeconds();
// Returns the seconds the threads spent encoding and writing since the start, summed over the threads.
double captureEncoderEncodeSeconds();
