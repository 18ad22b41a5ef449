// MP4 capture: the captured frames and the music of the range encoded into one H.264 + AAC file
// by a thread of its own beside the renderer. Builds without FFmpeg's libraries refuse it.
#pragma once

struct CaptureFrame;

constexpr int CAPTURE_VIDEO_DEFAULT_QUALITY = 20;  // constant rate factor: 0 lossless .. 51 worst
constexpr int CAPTURE_VIDEO_MIN_QUALITY = 0;
constexpr int CAPTURE_VIDEO_MAX_QUALITY = 51;
constexpr int CAPTURE_VIDEO_QUEUE_FRAMES = 8;       // frames waiting for the encoder at most
constexpr int CAPTURE_VIDEO_AUDIO_BITRATE = 192000;  // bits per second of the AAC sound

// Returns 1 when this build writes MP4 files.
int captureVideoAvailable();
// Starts writing path (through a temporary file renamed at the end): width x height frames at fps
// with the quality (a constant rate factor) and, when musicWav is not null, that WAV file's samples as
// the sound; 1, or 0 after a log line.
int captureVideoStart(const char *path, int width, int height, int fps, int quality, const char *musicWav);
// Returns a frame whose pixel buffer can be reused (its size is the caller's to set).
CaptureFrame *captureVideoTakeFrame();
// Queues the next frame (BGRA rows, bottom row first) for the encoder; waits while the queue is full.
void captureVideoSubmit(CaptureFrame *frame);
// Encodes what is queued, completes the file and stops the thread; 1 when the file is complete.
int captureVideoFinish();
// Returns the seconds the encoder thread spent encoding since the start.
double captureVideoEncodeSeconds();
// Returns the seconds the main thread spent waiting for a full queue since the start.
double captureVideoWaitSeconds();
// Returns the name of the H.264 encoder in use ("" before a start).
const char *captureVideoEncoderName();
