#include "system/io/assetWatch.h"


#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "system/debug/debug.h"
#include "system/io/fileSystem.h"

// What a file looked like when last examined; any difference counts as a change (a file put back
// from a backup is older, yet changed).
// One watched file.
struct WatchEntry {
    void *target;
    std::string path;
    AssetReload reload;
    FileStamp stamp;    // the version in use
    int seen;           // the file existed when last examined
    FileStamp pending;  // a new version seen once: it reloads when the next check finds it unchanged
    int hasPending;
};

// A change found by a check, reloaded once the lock is released.
struct PendingReload {
    void *target;
    std::string path;
    AssetReload reload;
};

static struct {
    std::mutex lock;  // entries are added by worker threads while images load
    std::vector<WatchEntry> entries;
    size_t cursor;  // next entry to examine
    int enabled;
} watch;

// Returns 1 when two stamps differ.
static int stampsDiffer(const FileStamp &a, const FileStamp &b)
{
    return a.seconds != b.seconds || a.nanoseconds != b.nanoseconds || a.size != b.size || a.identity != b.identity;
}

// Returns the entry of target, or null; the lock is held.
static WatchEntry *findEntry(void *target)
{
    for (WatchEntry &entry : watch.entries) {
        if (entry.target == target) {
            return &entry;
        }
    }
    return nullptr;
}

void assetWatchInit()
{
    std::lock_guard<std::mutex> held(watch.lock);
    watch.entries.clear();
    watch.cursor = 0;
    watch.enabled = 0;
}

void assetWatchSetEnabled(int on)
{
    std::lock_guard<std::mutex> held(watch.lock);
    watch.enabled = on != 0;
}

int assetWatchIsEnabled()
{
    std::lock_guard<std::mutex> held(watch.lock);
    return watch.enabled;
}

void assetWatchAdd(void *target, const char *path, AssetReload reload)
{
    if (!target || !path || !reload) {
        return;
    }
    FileStamp stamp = {};
    int seen = fileStampRead(path, &stamp);
    std::lock_guard<std::mutex> held(watch.lock);
    if (!watch.enabled) {
        return;
    }
    WatchEntry *entry = findEntry(target);
    if (!entry) {
        watch.entries.push_back({target, path, reload, stamp, seen, {}, 0});
        return;
    }
    *entry = {target, path, reload, stamp, seen, {}, 0};
}

void assetWatchForget(void *target)
{
    std::lock_guard<std::mutex> held(watch.lock);
    for (size_t i = 0; i < watch.entries.size(); i++) {
        if (watch.entries[i].target == target) {
            watch.entries.erase(watch.entries.begin() + (long)i);
            return;
        }
    }
}

// Examines the next entries round robin; returns the changes found. The lock is held.
static std::vector<PendingReload> findChanges()
{
    std::vector<PendingReload> changes;
    size_t count = watch.entries.size();
    size_t checks = count < (size_t)ASSET_WATCH_CHECKS_PER_FRAME ? count : (size_t)ASSET_WATCH_CHECKS_PER_FRAME;
    for (size_t i = 0; i < checks; i++) {
        watch.cursor = watch.cursor < count ? watch.cursor : 0;
        WatchEntry &entry = watch.entries[watch.cursor++];
        FileStamp stamp;
        if (!fileStampRead(entry.path.c_str(), &stamp) || stamp.size == 0) {
            continue;  // gone, or emptied by an editor about to write it: the next look sees the new file
        }
        if (entry.seen && !stampsDiffer(stamp, entry.stamp)) {
            entry.hasPending = 0;
            continue;
        }
        // NOTE: a file being written in place changes more than once; it is read when it holds still.
        if (!entry.hasPending || stampsDiffer(stamp, entry.pending)) {
            entry.pending = stamp;
            entry.hasPending = 1;
            continue;
        }
        entry.stamp = stamp;
        entry.seen = 1;
        entry.hasPending = 0;
        changes.push_back({entry.target, entry.path, entry.reload});
    }
    return changes;
}

int assetWatchUpdate()
{
    std::vector<PendingReload> changes;
    {
        std::lock_guard<std::mutex> held(watch.lock);
        if (!watch.enabled || watch.entries.empty()) {
            return 0;
        }
        changes = findChanges();
    }
    int reloads = 0;
    for (const PendingReload &change : changes) {
        {
            // NOTE: an earlier reload of this frame may have released this target.
            std::lock_guard<std::mutex> held(watch.lock);
            if (!findEntry(change.target)) {
                continue;
            }
        }
        change.reload(change.target, change.path.c_str());
        reloads++;
    }
    return reloads;
}

int assetWatchCount()
{
    std::lock_guard<std::mutex> held(watch.lock);
    return (int)watch.entries.size();
}

void assetReloadRefused(unsigned errorsBefore, const char *format, ...)
{
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    debugLog(debugErrorCount() == errorsBefore ? LOG_ERROR : LOG_WARNING, "%s", message);
}
