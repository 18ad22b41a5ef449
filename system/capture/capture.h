// Offline capture: the demo played frame by frame on a fixed clock, every frame written as a PNG
// and the music of the same range as a WAV, or both encoded into one MP4 file.
#pragma once

constexpr int CAPTURE_DEFAULT_FPS = 60;
constexpr int CAPTURE_MIN_FPS = 1;
constexpr int CAPTURE_MAX_FPS = 240;
constexpr double CAPTURE_MAX_FRAMES = 10000000;  // frames of one capture: 46 hours at 60 frames/s
constexpr const char *CAPTURE_MUSIC_FILE = "music.wav";
constexpr const char *CAPTURE_VIDEO_ENDING = ".mp4";              // a --capture target with it is one video file
constexpr const char *CAPTURE_VIDEO_MUSIC_SUFFIX = ".music.wav";  // the range's music beside the video while it is made
constexpr int CAPTURE_MAX_PARTS = 1024;  // parts a capture may be split into (--capturePart)

// Forgets every capture setting (no capture).
void captureReset();
// --capture: the directory the frames and the music go to, or a FILE.mp4 that gets both encoded.
int captureSetDirectory(const char *directory);
// --captureQuality: the video's constant rate factor (0 best to 51); 0 refuses the value with a log line.
int captureSetQuality(const char *value);
// --captureFps: frames per second of demo time; 0 refuses the value with a log line.
int captureSetFps(const char *value);
// --captureEnd: the demo time the capture stops at; 0 refuses the value with a log line.
int captureSetEnd(const char *value);
// --capturePart K/N: only the K-th of N consecutive parts of the capture's frames (K from 0),
// named as in the whole capture, with the music of that part; 0 refuses the value with a log line.
int captureSetPart(const char *value);
// Returns 1 when --capture was given.
int captureIsRequested();
// Checks the switches after the command line was read: 1, or 0 after a log line (the program then stops).
int captureCheckArguments(float start, int toolMode, int splineEditorMode);
// Checks the range once the scripts set the demo length and makes the scripts' Math.random replay;
// 1, or 0 after a log line.
int captureCheckRange(float start, float demoEnd);
// Plays the range offline and writes the frames and the music; the window shows the frames as they go.
void captureRun();
// Returns the process's exit status: 1 when a capture could not write everything, else 0.
int captureExitStatus();
// Called by the window right before a drawn frame is shown: reads the frame back while capturing.
void captureFrameDrawn();
