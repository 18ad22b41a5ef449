#include "system/datatypes/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "system/debug/debug.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"

struct MemoryList {
    Memory *head = nullptr;
    Memory *tail = nullptr;
    size_t count = 0;
};

// Locks, always taken in this order: the global lock (thread.h), the registry's lock, the handle
// table's lock (handle.cpp). The registry's lock guards the four lists, their counts and the table of
// kinds, which worker threads rewrite when they allocate records; every read and write of them holds
// it. Appending and bulk freeing take the global lock first. While the registry's lock is held, a
// kind's release step may take the handle table's lock, and a look-up's name callback takes no lock.
// NOTE: the lock is recursive because a type's release step may look records up by name.
static struct {
    MemoryList lists[MEMORY_TYPE_COUNT];
    const MemoryType *types[MEMORY_TYPE_COUNT] = {};
    std::recursive_mutex lock;
} registry;

// Releases what a registered resource holds, by its type.
static void releaseResource(unsigned type, Memory *entry)
{
    if (type == MEMORY_TYPE_GENERAL) {
        if (entry->deinit) {
            entry->deinit(entry->ptr);
        }
        return;
    }
    const MemoryType *info = registry.types[type];
    engineAssert(info && info->release);
    info->release(entry->ptr);
}

void memoryInit()
{
    debugLog(LOG_PLAIN, "Initializing memory");
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    for (MemoryList &list : registry.lists) {
        list = MemoryList();
    }
}

void memoryRegisterType(unsigned type, const MemoryType *info)
{
    engineAssert(type > MEMORY_TYPE_GENERAL && type < MEMORY_TYPE_COUNT);
    engineAssert(info && info->release);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    registry.types[type] = info;
}

void memoryDeinitType(unsigned type)
{
    engineAssert(type < MEMORY_TYPE_COUNT);
    threadLockGlobal();
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        MemoryList *list = &registry.lists[type];
        Memory *entry = list->head;
        while (entry) {
            Memory *next = entry->next;
            if (entry->ptr) {
                releaseResource(type, entry);
                free(entry->ptr);
            }
            free(entry);
            entry = next;
        }
        *list = MemoryList();
    }
    threadUnlockGlobal();
}

void memoryDeinit()
{
    TimerCounter *counter = timerCounterStart("memoryDeinit");
    debugLog(LOG_PLAIN, "Deinitializing memory");
    memoryDeinitType(MEMORY_TYPE_GENERAL);
    memoryDeinitType(MEMORY_TYPE_FBO);
    memoryDeinitType(MEMORY_TYPE_TEXTURE);
    memoryDeinitType(MEMORY_TYPE_OBJECT);
    timerCounterEnd(counter);
}

Memory *memoryAddToGarbageCollection(unsigned type, void *ptr, MemoryDeinit deinit)
{
    engineAssert(type < MEMORY_TYPE_COUNT);
    engineAssert(ptr);
    Memory *memory = (Memory *)malloc(sizeof(Memory));
    engineAssert(memory);
    memory->ptr = ptr;
    memory->deinit = deinit;
    memory->next = nullptr;
    threadLockGlobal();
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        engineAssert(type == MEMORY_TYPE_GENERAL || registry.types[type]);
        MemoryList *list = &registry.lists[type];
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

void *memoryAllocateRecord(unsigned type, const MemoryType *info, void *record, size_t size)
{
    memoryRegisterType(type, info);
    if (!record) {
        record = calloc(1, size);
        engineAssert(record);
    }
    memoryAddToGarbageCollection(type, record, nullptr);
    return record;
}

void *memoryFindByName(unsigned type, const char *name)
{
    engineAssert(type < MEMORY_TYPE_COUNT);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    const MemoryType *info = registry.types[type];
    if (!name || !info || !info->nameOf) {
        return nullptr;
    }
    for (Memory *entry = registry.lists[type].head; entry; entry = entry->next) {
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

Memory *memoryFindEntry(unsigned type, const void *ptr)
{
    engineAssert(type < MEMORY_TYPE_COUNT);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    for (Memory *entry = registry.lists[type].head; entry; entry = entry->next) {
        if (entry->ptr == ptr) {
            return entry;
        }
    }
    return nullptr;
}

size_t memoryCount(unsigned type)
{
    engineAssert(type < MEMORY_TYPE_COUNT);
    std::lock_guard<std::recursive_mutex> guard(registry.lock);
    return registry.lists[type].count;
}

void *memoryAllocateGeneral(void *ptr, size_t size, MemoryDeinit deinit)
{
    engineAssert(size > 0 || ptr);
    if (!ptr) {
        ptr = malloc(size);
        engineAssert(ptr);
        memoryAddToGarbageCollection(MEMORY_TYPE_GENERAL, ptr, deinit);
        return ptr;
    }
    // NOTE: a block is registered once; should it be there twice, the newest entry is resized.
    Memory *memory = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(registry.lock);
        for (Memory *entry = registry.lists[MEMORY_TYPE_GENERAL].head; entry; entry = entry->next) {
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
    memoryAddToGarbageCollection(MEMORY_TYPE_GENERAL, ptr, deinit);
    return ptr;
}
