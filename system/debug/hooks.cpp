#include "system/debug/hooks.h"

#include <cstdio>

// NOTE: written once at start-up before any worker thread exists, then only read.
static struct {
    EngineHooks set = {};
} hooks;

void hooksSet(const EngineHooks *set)
{
    hooks.set = set ? *set : EngineHooks{};
}

void hookLogTime(char *timeString)
{
    if (hooks.set.logTime) {
        hooks.set.logTime(timeString);
        return;
    }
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

void hookCaptionSuffix(const char *text)
{
    if (hooks.set.captionSuffix) {
        hooks.set.captionSuffix(text);
    }
}

void hookErrorFlagRaised(int flag)
{
    if (hooks.set.errorFlagRaised) {
        hooks.set.errorFlagRaised(flag);
    }
}

int hookToolMode()
{
    return hooks.set.toolMode ? hooks.set.toolMode() : 0;
}

void hookLoadingWait()
{
    if (hooks.set.loadingWait) {
        hooks.set.loadingWait();
    }
}

void hookResourcesAnnounced(int count)
{
    if (hooks.set.resourcesAnnounced) {
        hooks.set.resourcesAnnounced(count);
    }
}

void hookResourceLoaded()
{
    if (hooks.set.resourceLoaded) {
        hooks.set.resourceLoaded();
    }
}

void hookRefreshWanted(int deep)
{
    if (hooks.set.refreshWanted) {
        hooks.set.refreshWanted(deep);
    }
}

void hookRedrawWanted()
{
    if (hooks.set.redrawWanted) {
        hooks.set.redrawWanted();
    }
}

int hookUserExitWanted()
{
    return hooks.set.userExitWanted ? hooks.set.userExitWanted() : 0;
}

void hookViewRestore()
{
    if (hooks.set.viewRestore) {
        hooks.set.viewRestore();
    }
}
