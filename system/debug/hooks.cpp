/*
 * Forwards calls to functions installed at start-up, testing each pointer first, so an unset hook
 * does nothing or yields a fixed fallback.
 */
#include "system/debug/hooks.h"

#include <cstdio>

// NOTE: written once at start-up before any worker thread exists, then only read.
static struct {
    EngineHooks set = {};
} hooks;

void hooksSet(const EngineHooks *set)
{
    // The struct is copied, so the caller's own need not outlive the call; null clears every hook.
    hooks.set = set ? *set : EngineHooks{};
}

void hookLogTime(char *timeString)
{
    if (hooks.set.logTime) {
        hooks.set.logTime(timeString);
        return;
    }
    // The buffer must hold at least 16 bytes; this fallback uses 9 with its terminator.
    snprintf(timeString, 16, "0:00.000");
}

unsigned long hookLogThreadId()
{
    return hooks.set.logThreadId ? hooks.set.logThreadId() : 0;
}

void hookMusicPause()
{
    if (hooks.set.musicPause) {
        hooks.set.musicPause();
    }
}

void hookMusicSeek(float seconds)
{
    if (hooks.set.musicSeek) {
        hooks.set.musicSeek(seconds);
    }
}

void hookLoadingWait()
{
    if (hooks.set.loadingWait) {
        hooks.set.loadingWait();
    }
}

int hookPollEvents()
{
    return hooks.set.pollEvents ? hooks.set.pollEvents() : 0;
}

void hookViewRestore()
{
    if (hooks.set.viewRestore) {
        hooks.set.viewRestore();
    }
}
