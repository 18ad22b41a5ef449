// Logging: one function for every message of the engine, with levels,
// a prefix naming time, thread and caller, and the on-screen error text.
// A warning or error that repeats (the same message from the same place) is printed once, then
// counted: "repeated N times: ..." when it stops, and every few seconds while it goes on.
#pragma once

#include <cinttypes>

constexpr int LOG_PLAIN = 0;    // printed in verbose mode only
constexpr int LOG_INFO = 1;     // "INFO: ", verbose only
constexpr int LOG_WARNING = 2;  // "WARNING: ", verbose only
constexpr int LOG_ERROR = 3;    // "ERROR: ", always printed, kept on screen
constexpr int LOG_SCREEN = 10;  // replaces the on-screen text, not printed
constexpr int SCREEN_TEXT_SIZE = 2048;  // bytes of each on-screen text buffer

// The Windows build formats with MinGW's C99 printf family, which the checker knows by another name.
#ifdef __MINGW_PRINTF_FORMAT
#define DEBUG_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#else
#define DEBUG_PRINTF_FORMAT printf
#endif

// The form of a pointer in log lines, the same on every platform: pass the pointer as uintptr_t.
#define LOG_POINTER "0x%" PRIxPTR

// Logs one message from file/function/line at the given level.
void debugPrintf(const char *file, const char *function, int line, int level, const char *format, ...)
    __attribute__((format(DEBUG_PRINTF_FORMAT, 5, 6)));
// Returns the number of error lines logged since start-up (from any thread).
unsigned debugErrorCount();
// Switches the printing of levels 0 to 2 on or off.
void setVerbose(int on);
// Returns 1 in verbose mode.
int isVerbose();
// Returns the accumulated on-screen text (errors and on-screen messages).
const char *getScreenText();
// Makes the calling thread's next error line show text on screen in its place (the log keeps the
// line): a script error leads there with the script's file and line.
void debugScreenTextForNextError(const char *text);
// Empties the on-screen text and forgets the last error (after counting the pending repeats in the log).
void clearScreenText();
// Counts in the log the warnings and errors that stopped repeating (once per frame).
void debugCheckRepeats();
// Counts every pending repeat in the log and forgets them all.
void debugFlushRepeats();
// Logs a failed assertion naming its condition and aborts; never returns.
[[noreturn]] void debugAssertFailed(const char *condition, const char *file, const char *function, int line);

// Logs with the caller's source path, function and line.
#define debugLog(level, ...) debugPrintf(__FILE__, __func__, __LINE__, (level), __VA_ARGS__)
// Checks a programming-error condition in every build type.
#define engineAssert(condition) \
    ((condition) ? (void)0 : debugAssertFailed(#condition, __FILE__, __func__, __LINE__))
