// Plain state that low modules write and high ones read, so that neither calls the other: the start-up
// settings, the loading counters, the caption's error flags and suffix, and the requests for a redraw or
// a rebuild. Every field is safe to touch from any thread.
#pragma once

// The error flags the window's caption shows after the title.
constexpr int WINDOW_ERROR_JS = 0;      // "JS ERROR": a script failed
constexpr int WINDOW_ERROR_GLSL = 1;    // "GLSL ERROR": a shader did not compile or a program did not link
constexpr int WINDOW_ERROR_OPENGL = 2;  // "OpenGL ERROR": OpenGL reported an error after an effect or scene
constexpr int WINDOW_ERROR_FLAG_COUNT = 3;

constexpr int ENGINE_CAPTION_SUFFIX_SIZE = 256;  // bytes, with the terminator
constexpr int ENGINE_REFRESH_NONE = -1;          // no rebuild asked for (0 shallow, 1 deep)

// Puts every field back to its start-up value.
void engineStateReset();

// Sets tool mode (the start-up settings; read everywhere).
void engineSetToolMode(int on);
// Returns 1 in tool mode.
int engineToolMode();

// Adds count resources announced to the loading bar; the sum stays within the int range.
void engineResourcesAnnounce(int count);
// Counts one announced resource as loaded; 1 when it counted (some were announced).
int engineResourceLoaded();
// Sets both loading counters (announced -1 ends the loading bar's counting).
void engineResourceCountsSet(int announced, int loaded);
// Reads both loading counters.
void engineResourceCounts(int *announced, int *loaded);

// Raises a caption error flag (WINDOW_ERROR_*; others are ignored) until the window takes it.
void engineRaiseErrorFlag(int flag);
// Returns the flags raised since the last call (bit 1 << flag) and clears them.
unsigned engineTakeErrorFlags();

// Sets the text the caption shows after the title and the error flags (main thread).
void engineSetCaptionSuffix(const char *text);
// Returns the caption suffix as last set.
const char *engineCaptionSuffix();
// Returns a number that changes whenever the caption suffix does.
unsigned engineCaptionSuffixVersion();

// Asks for the next frame to be drawn even while paused.
void engineRequestRedraw();
// Returns 1 when a redraw was asked for since the last call, and clears the request.
int engineTakeRedraw();

// Asks for a rebuild of the demo from its scripts: 0 shallow, 1 deep (a deep one is kept over a shallow one).
void engineRequestRefresh(int deep);
// Returns the rebuild asked for (ENGINE_REFRESH_NONE when none) without clearing it.
int engineRefreshRequest();
// Returns the rebuild asked for and clears the request.
int engineTakeRefresh();
