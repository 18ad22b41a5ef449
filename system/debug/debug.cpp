#include "system/debug/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>

#include <SDL/SDL.h>

#include "system/thread/thread.h"
#include "system/timer/timer.h"

constexpr size_t MESSAGE_START_SIZE = 128;  // bytes, grown as needed
constexpr size_t PREFIX_SIZE = 256;         // bytes including the terminator

static struct {
    int verbose;
    char latestScreenText[SCREEN_TEXT_SIZE];
    char screenText[SCREEN_TEXT_SIZE];
    char lastErrorText[SCREEN_TEXT_SIZE];
    std::mutex screenLock;  // serialises the on-screen updates of all threads
    std::atomic<unsigned> errorCount;  // error lines logged since start-up
} debug;

// Formats the message into a heap buffer grown until it fits; null when memory runs out.
static char *formatMessage(const char *format, va_list args)
{
    size_t size = MESSAGE_START_SIZE;
    char *message = (char *)malloc(size);
    while (message) {
        va_list copy;
        va_copy(copy, args);
        int needed = vsnprintf(message, size, format, copy);
        va_end(copy);
        if (needed >= 0 && (size_t)needed < size) {
            return message;
        }
        size = needed >= 0 ? (size_t)needed + 1 : size * 2;
        char *grown = (char *)realloc(message, size);
        if (!grown) {
            free(message);
        }
        message = grown;
    }
    return nullptr;
}

// Appends as much of text to the screen text as fits.
static void appendScreenText(const char *text)
{
    size_t used = strlen(debug.screenText);
    size_t length = strlen(text);
    size_t room = SCREEN_TEXT_SIZE - 1 - used;
    length = length < room ? length : room;
    memcpy(debug.screenText + used, text, length);
    debug.screenText[used + length] = '\0';
}

// Keeps an error on screen unless it repeats the last one.
static void addScreenError(const char *prefix, const char *message)
{
    std::lock_guard<std::mutex> hold(debug.screenLock);
    if (strncmp(message, debug.lastErrorText, SCREEN_TEXT_SIZE - 1) == 0) {
        return;
    }
    snprintf(debug.lastErrorText, SCREEN_TEXT_SIZE, "%s", message);
    snprintf(debug.latestScreenText, SCREEN_TEXT_SIZE, "%s\nERROR: %s\n", prefix, message);
    appendScreenText(debug.latestScreenText);
}

// Replaces the screen text with one on-screen message.
static void setScreenMessage(const char *message)
{
    char timeString[16];
    timerSetTimeString(timeString);
    std::lock_guard<std::mutex> hold(debug.screenLock);
    snprintf(debug.latestScreenText, SCREEN_TEXT_SIZE, "[%s]:\n%s\n", timeString, message);
    debug.screenText[0] = '\0';
    debug.lastErrorText[0] = '\0';
    appendScreenText(debug.latestScreenText);
}

void debugPrintf(const char *file, const char *function, int line, int level, const char *format, ...)
{
    if (!debug.verbose && level <= LOG_WARNING) {
        return;
    }
    if (level != LOG_PLAIN && level != LOG_INFO && level != LOG_WARNING && level != LOG_ERROR &&
        level != LOG_SCREEN) {
        return;
    }
    va_list args;
    va_start(args, format);
    char *message = formatMessage(format, args);
    va_end(args);
    if (!message) {
        return;
    }
    if (level == LOG_SCREEN) {
        setScreenMessage(message);
        free(message);
        return;
    }
    char timeString[16];
    timerSetTimeString(timeString);
    char prefix[PREFIX_SIZE];
    snprintf(prefix, sizeof(prefix), "[%s] %X %s:%s():%d:", timeString, (unsigned)threadGetId(), file,
             function, line);
    static const char *const LABELS[] = {"", "INFO: ", "WARNING: ", "ERROR: "};
    printf("%s\n%s%s\n", prefix, LABELS[level], message);
    if (level == LOG_ERROR) {
        debug.errorCount++;
        addScreenError(prefix, message);
    }
    fflush(stdout);
    free(message);
}

unsigned debugErrorCount()
{
    return debug.errorCount;
}

void setVerbose(int on)
{
    debug.verbose = on;
}

int isVerbose()
{
    return debug.verbose;
}

const char *getScreenText()
{
    return debug.screenText;
}

void clearScreenText()
{
    std::lock_guard<std::mutex> hold(debug.screenLock);
    debug.screenText[0] = '\0';
    debug.lastErrorText[0] = '\0';
}

void debugAssertFailed(const char *condition, const char *file, const char *function, int line)
{
    debugPrintf(file, function, line, LOG_ERROR, "Assertion failed: %s", condition);
    fprintf(stderr, "%s:%s():%d: Assertion failed: %s\n", file, function, line, condition);
    abort();
}
