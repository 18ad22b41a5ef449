/*
 * Keeps counters, flags and requests that one module sets and another polls, without a lock. Error
 * flags, redraw and refresh are taken with an atomic exchange, so a request that arrives during a
 * take is either returned by it or left for the next one.
 */
#include "system/debug/engineState.h"

#include <atomic>
#include <climits>
#include <cstdio>

static struct {
    std::atomic<int> toolMode{0};
    std::atomic<int> announced{0}, loaded{0};
    std::atomic<unsigned> errorFlags{0};
    std::atomic<int> redraw{0};
    std::atomic<int> refresh{ENGINE_REFRESH_NONE};
    char captionSuffix[ENGINE_CAPTION_SUFFIX_SIZE] = {};  // main thread only
    unsigned captionVersion = 0;
} engine;

void engineStateReset()
{
    engine.toolMode = 0;
    engine.announced = 0;
    engine.loaded = 0;
    engine.errorFlags = 0;
    engine.redraw = 0;
    engine.refresh = ENGINE_REFRESH_NONE;
    engine.captionSuffix[0] = '\0';
    engine.captionVersion++;
}

void engineSetToolMode(int on)
{
    engine.toolMode = on ? 1 : 0;
}

int engineToolMode()
{
    return engine.toolMode;
}

void engineResourcesAnnounce(int count)
{
    int before = engine.announced.load();
    int after;
    do {
        // Summed in a wider type, then clamped: INT_MAX - 1 plus 5 stores INT_MAX. When another
        // thread changes the counter first, the failed exchange reloads before and the sum is made
        // again.
        long long total = (long long)before + count;
        after = (int)(total > INT_MAX ? INT_MAX : (total < -INT_MAX ? -INT_MAX : total));
    } while (!engine.announced.compare_exchange_weak(before, after));
}

int engineResourceLoaded()
{
    if (engine.announced.load() <= 0) {
        return 0;
    }
    engine.loaded++;
    return 1;
}

void engineResourceCountsSet(int announced, int loaded)
{
    engine.announced = announced;
    engine.loaded = loaded;
}

void engineResourceCounts(int *announced, int *loaded)
{
    *announced = engine.announced;
    *loaded = engine.loaded;
}

void engineRaiseErrorFlag(int flag)
{
    if (flag >= 0 && flag < WINDOW_ERROR_FLAG_COUNT) {
        // An atomic OR keeps flags raised by several threads at once; flag 2 sets the bit of value
        // 4.
        engine.errorFlags |= 1u << flag;
    }
}

unsigned engineTakeErrorFlags()
{
    return engine.errorFlags.exchange(0);
}

void engineSetCaptionSuffix(const char *text)
{
    snprintf(engine.captionSuffix, sizeof(engine.captionSuffix), "%s", text ? text : "");
    engine.captionVersion++;
}

const char *engineCaptionSuffix()
{
    return engine.captionSuffix;
}

unsigned engineCaptionSuffixVersion()
{
    return engine.captionVersion;
}

void engineRequestRedraw()
{
    engine.redraw = 1;
}

int engineTakeRedraw()
{
    return engine.redraw.exchange(0);
}

void engineRequestRefresh(int deep)
{
    int before = engine.refresh.load();
    int wanted = deep ? 1 : 0;
    // The value only rises here: from -1 either request is stored, while a shallow 0 leaves a
    // pending 1 alone. A failed exchange reloads before, so the comparison is repeated against the
    // current value.
    while (before < wanted && !engine.refresh.compare_exchange_weak(before, wanted)) {
    }
}

int engineRefreshRequest()
{
    return engine.refresh;
}

int engineTakeRefresh()
{
    return engine.refresh.exchange(ENGINE_REFRESH_NONE);
}
