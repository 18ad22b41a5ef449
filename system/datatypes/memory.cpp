#include "system/datatypes/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "system/datatypes/handle.h"
#include "system/debug/debug.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"

struct MemoryList {
    Memory *head = nullptr;
    Memory *tail = nullptr;
    size_t count = 0;
};

// Locks, always taken in this order: the global lock (thread.h), the registry's lock, the handle
// table's lock (handle.cpp). The registry's lock guards the lists and their counts; every read and
// write of them holds it. Appending and bulk freeing take the global lock first. While the registry's
// lock is held, a kind's release step may take the handle table's lock, and a kind's name look-up takes
// no lock. The kinds themselves are registered once at start-up (kind.h) and only read after.
// NOTE: the lock is recursive because a kind's release step may look records up by name.
static struct {
    MemoryList lists[KIND_COUNT];
    std::recursive_mutex lock;
} registry;

// Releases what a registered resource holds, by its kind.
static void releaseResource(unsigned kind, Memory *entry)
{
    if (kind == KIND_GENERAL) {
        if (entry->deinit) {
            entry->deinit(entry->ptr);
        }
        return;
    }
    const Kind *description = kindGet(kind);
    engineAssert(description && description->release);
    description->release(entry->ptr);
}

void memoryInit()
{
    debugLog(LOG_PLAIN, "Initializing memory");
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    for (MemoryList &list : registry.lists) {
        list = MemoryList();
    }
}

void memoryDeinitType(unsigned kind)
{
    engineAssert(kind < KIND_COUNT);
    threadLockGlobal();
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        MemoryList *list = &registry.lists[kind];
        Memory *entry = list->head;
        while (entry) {
            Memory *next = entry->next;
            if (entry->ptr) {
                releaseResource(kind, entry);
                free(entry->ptr);
            }
            free(entry);
            entry = next;
        }
        *list = MemoryList();
    }
    threadUnlockGlobal();
}

// Returns the registry kinds in their release order (equal places: by id).
static std::vector<unsigned> releaseOrder()
{
    std::vector<unsigned> order;
    for (unsigned kind = KIND_GENERAL + 1; kind < KIND_COUNT; kind++) {
        const Kind *description = kindGet(kind);
        if (description && description->release) {
            order.push_back(kind);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](unsigned a, unsigned b) { return kindGet(a)->releaseOrder < kindGet(b)->releaseOrder; });
    return order;
}

void memoryDeinit()
{
    TimerCounter *counter = timerCounterStart("memoryDeinit");
    debugLog(LOG_PLAIN, "Deinitializing memory");
    memoryDeinitType(KIND_GENERAL);
    for (unsigned kind : releaseOrder()) {
        memoryDeinitType(kind);
    }
    timerCounterEnd(counter);
}

Memory *memoryAddToGarbageCollection(unsigned kind, void *ptr, MemoryDeinit deinit)
{
    engineAssert(kind < KIND_COUNT);
    engineAssert(ptr);
    Memory *memory = (Memory *)malloc(sizeof(Memory));
    engineAssert(memory);
    memory->ptr = ptr;
    memory->deinit = deinit;
    memory->next = nullptr;
    threadLockGlobal();
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        engineAssert(kind == KIND_GENERAL || (kindGet(kind) && kindGet(kind)->release));
        MemoryList *list = &registry.lists[kind];
        if (list->tail) {
            list->tail->next = memory;
        } else {
            list->head = memory;
        }
        list->tail = memory;
        list->count++;
    }
    threadUnlockGlobal();
    return memory;
}

void *memoryAllocateRecord(unsigned kind, void *record, size_t size)
{
    const Kind *description = kindGet(kind);
    engineAssert(kind > KIND_GENERAL && description && description->release);
    if (!record) {
        record = calloc(1, size);
        engineAssert(record);
    }
    memoryAddToGarbageCollection(kind, record, nullptr);
    Handle handle = handleCreate(kind, record);
    memcpy((char *)record + description->handleOffset, &handle, sizeof(handle));
    return record;
}

void *memoryFindByName(unsigned kind, const char *name)
{
    engineAssert(kind < KIND_COUNT);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    const Kind *info = kindGet(kind);
    if (!name || !info || !info->nameOf) {
        return nullptr;
    }
    for (Memory *entry = registry.lists[kind].head; entry; entry = entry->next) {
        engineAssert(entry->ptr);
        const char *recordName = info->nameOf(entry->ptr);
        if (recordName && strcmp(recordName, name) == 0) {
            return entry->ptr;
        }
    }
    return nullptr;
}

void memorySetRecordName(char **field, const char *name)
{
    char *copy = strdup(name);
    engineAssert(copy);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    *field = copy;
}

Memory *memoryFindEntry(unsigned kind, const void *ptr)
{
    engineAssert(kind < KIND_COUNT);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    for (Memory *entry = registry.lists[kind].head; entry; entry = entry->next) {
        if (entry->ptr == ptr) {
            return entry;
        }
    }
    return nullptr;
}

size_t memoryCount(unsigned kind)
{
    engineAssert(kind < KIND_COUNT);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    return registry.lists[kind].count;
}

void *memoryAllocateGeneral(void *ptr, size_t size, MemoryDeinit deinit)
{
    engineAssert(size > 0 || ptr);
    if (!ptr) {
        ptr = malloc(size);
        engineAssert(ptr);
        memoryAddToGarbageCollection(KIND_GENERAL, ptr, deinit);
        return ptr;
    }
    // NOTE: a block is registered once; should it be there twice, the newest entry is resized.
    Memory *memory = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        for (Memory *entry = registry.lists[KIND_GENERAL].head; entry; entry = entry->next) {
            engineAssert(entry->ptr);
            if (entry->ptr == ptr) {
                memory = entry;
            }
        }
        if (memory) {
            void *resized = realloc(memory->ptr, size > 0 ? size : 1);
            engineAssert(resized);
            memory->ptr = resized;
            return resized;
        }
    }
    memoryAddToGarbageCollection(KIND_GENERAL, ptr, deinit);
    return ptr;
}
