#include "system/debug/debug.h"

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>

#include <SDL/SDL.h>

#include "system/debug/hooks.h"

constexpr size_t MESSAGE_START_SIZE = 128;  // bytes, grown as needed
constexpr size_t PREFIX_SIZE = 256;         // bytes including the terminator
constexpr int REPEAT_TABLE_SIZE = 32;       // messages watched for repeats at once; the least recently seen goes
constexpr long REPEAT_REPORT_MS = 5000;     // a message that keeps repeating is counted in one line this often
constexpr long REPEAT_QUIET_MS = 1000;      // a message not seen for this long has stopped repeating
constexpr size_t REPEAT_TEXT_SIZE = 160;    // bytes of a message's first line kept for its count line

// A warning or error seen lately: where it came from, and the repeats not yet counted in the log.
struct RepeatEntry {
    uint64_t key;  // hash of level, place and message; 0 for a free entry
    int level;
    char place[PREFIX_SIZE];  // "file:function():line"
    char text[REPEAT_TEXT_SIZE];
    long repeats;  // since the message or its last count line was printed
    long lastSeenMs, lastReportMs;
    uint64_t lastSeenOrder;  // of all messages watched, for pushing out the least recently seen
};

static struct {
    int verbose;
    char latestScreenText[SCREEN_TEXT_SIZE];
    char screenText[SCREEN_TEXT_SIZE];
    char lastErrorText[SCREEN_TEXT_SIZE];
    std::mutex screenLock;  // serialises the on-screen updates of all threads
    std::mutex repeatLock;  // serialises the repeat table and its count lines
    RepeatEntry repeats[REPEAT_TABLE_SIZE];
    uint64_t order;  // counts the warnings and errors watched
    std::atomic<unsigned> errorCount;  // error lines logged since start-up
} debug;

static const char *const LABELS[] = {"", "INFO: ", "WARNING: ", "ERROR: "};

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

// Keeps an error on screen unless it repeats the last one. The screen shows the message itself: the
// script's file and line lead it, not the engine's place and thread, which the log keeps.
static thread_local std::string nextScreenError;  // what the thread's next error shows on screen, "" itself

static void addScreenError(const char *line)
{
    std::string shown = nextScreenError.empty() ? line : nextScreenError;
    nextScreenError.clear();
    const char *message = shown.c_str();
    std::lock_guard<std::mutex> hold(debug.screenLock);
    if (strncmp(message, debug.lastErrorText, SCREEN_TEXT_SIZE - 1) == 0) {
        return;
    }
    snprintf(debug.lastErrorText, SCREEN_TEXT_SIZE, "%s", message);
    snprintf(debug.latestScreenText, SCREEN_TEXT_SIZE, "ERROR: %s\n", message);
    appendScreenText(debug.latestScreenText);
}

// Replaces the screen text with one on-screen message.
static void setScreenMessage(const char *message)
{
    char timeString[16];
    hookLogTime(timeString);
    std::lock_guard<std::mutex> hold(debug.screenLock);
    snprintf(debug.latestScreenText, SCREEN_TEXT_SIZE, "[%s]:\n%s\n", timeString, message);
    debug.screenText[0] = '\0';
    debug.lastErrorText[0] = '\0';
    appendScreenText(debug.latestScreenText);
}

// Milliseconds of a steady clock, for pacing the count lines.
static long nowMs()
{
    using namespace std::chrono;
    return (long)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// FNV-1a over a text, continuing from hash.
static uint64_t hashText(uint64_t hash, const char *text)
{
    for (; *text; text++) {
        hash = (hash ^ (unsigned char)*text) * 1099511628211ull;
    }
    return hash;
}

// Prints how often an entry's message repeated since it was last printed, and restarts the count.
static void printRepeatCount(RepeatEntry *entry, long now)
{
    if (entry->repeats > 0) {
        char timeString[16];
        hookLogTime(timeString);
        printf("[%s] %X %s:\n%srepeated %ld times: %s\n", timeString, (unsigned)hookLogThreadId(), entry->place,
               LABELS[entry->level], entry->repeats, entry->text);
        fflush(stdout);
    }
    entry->repeats = 0;
    entry->lastReportMs = now;
}

// Counts the entries that stopped repeating in the log and forgets them (all of them when force is set).
static void settleRepeats(long now, int force)
{
    for (RepeatEntry &entry : debug.repeats) {
        if (entry.key && (force || now - entry.lastSeenMs >= REPEAT_QUIET_MS)) {
            printRepeatCount(&entry, now);
            entry.key = 0;
        }
    }
}

// Returns 1 when the message repeats one seen lately (counting it, and printing the count every few
// seconds); else remembers it, in place of the least recently seen entry when the table is full, and returns 0.
static int isRepeat(const char *place, int level, const char *message)
{
    std::lock_guard<std::mutex> hold(debug.repeatLock);
    long now = nowMs();
    settleRepeats(now, 0);
    uint64_t key = hashText(hashText(14695981039346656037ull + (uint64_t)level, place), message) | 1;
    RepeatEntry *oldest = &debug.repeats[0];
    for (RepeatEntry &entry : debug.repeats) {
        if (entry.key == key) {
            entry.repeats++;
            entry.lastSeenMs = now;
            entry.lastSeenOrder = ++debug.order;
            if (now - entry.lastReportMs >= REPEAT_REPORT_MS) {
                printRepeatCount(&entry, now);
            }
            return 1;
        }
        if (!entry.key || (oldest->key && entry.lastSeenOrder < oldest->lastSeenOrder)) {
            oldest = &entry;
        }
    }
    if (oldest->key) {
        printRepeatCount(oldest, now);
    }
    *oldest = {};
    oldest->key = key;
    oldest->level = level;
    snprintf(oldest->place, sizeof(oldest->place), "%s", place);
    snprintf(oldest->text, sizeof(oldest->text), "%.*s", (int)strcspn(message, "\n"), message);
    oldest->lastSeenMs = oldest->lastReportMs = now;
    oldest->lastSeenOrder = ++debug.order;
    return 0;
}

void debugCheckRepeats()
{
    std::lock_guard<std::mutex> hold(debug.repeatLock);
    settleRepeats(nowMs(), 0);
}

void debugFlushRepeats()
{
    std::lock_guard<std::mutex> hold(debug.repeatLock);
    settleRepeats(nowMs(), 1);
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
    char place[PREFIX_SIZE];
    snprintf(place, sizeof(place), "%s:%s():%d", file, function, line);
    int repeat = level >= LOG_WARNING && isRepeat(place, level, message);
    char timeString[16];
    hookLogTime(timeString);
    char prefix[PREFIX_SIZE];
    snprintf(prefix, sizeof(prefix), "[%s] %X %s:", timeString, (unsigned)hookLogThreadId(), place);
    if (!repeat) {
        printf("%s\n%s%s\n", prefix, LABELS[level], message);
    }
    // NOTE: the on-screen text keeps its own rule for repeats (not the same error twice in a row).
    if (level == LOG_ERROR) {
        debug.errorCount++;
        addScreenError(message);
    }
    if (!repeat) {
        fflush(stdout);
    }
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

void debugScreenTextForNextError(const char *text)
{
    nextScreenError = text ? text : "";
}

void clearScreenText()
{
    debugFlushRepeats();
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
