#include "system/datatypes/memory.h"

#include <cstdlib>
#include <cstring>

#include "system/debug/debug.h"
#include "system/graphics/fbo.h"
#include "system/graphics/object/object3d.h"
#include "system/graphics/texture.h"
#include "system/thread/thread.h"
#include "system/timer/timer.h"

struct MemoryList {
    Memory *head;
    Memory *tail;
};

static struct {
    MemoryList lists[MEMORY_TYPE_COUNT];
} registry;

// Releases what a registered resource holds, by its type.
static void releaseResource(unsigned type, Memory *entry)
{
    switch (type) {
    case MEMORY_TYPE_FBO:
        fboDeinit((Fbo *)entry->ptr);
        break;
    case MEMORY_TYPE_TEXTURE:
        textureDeinit((Texture *)entry->ptr);
        break;
    case MEMORY_TYPE_OBJECT:
        objectDeinit((Object3d *)entry->ptr);
        break;
    default:
        if (entry->deinit) {
            entry->deinit(entry->ptr);
        }
        break;
    }
}

// Finds the oldest record of a type whose first field, its name, equals name.
static void *findByName(unsigned type, const char *name)
{
    if (!name) {
        return nullptr;
    }
    for (Memory *entry = registry.lists[type].head; entry; entry = entry->next) {
        engineAssert(entry->ptr);
        const char *recordName = *(const char *const *)entry->ptr;
        if (recordName && strcmp(recordName, name) == 0) {
            return entry->ptr;
        }
    }
    return nullptr;
}

void memoryInit()
{
    debugLog(LOG_PLAIN, "Initializing memory");
    memset(&registry, 0, sizeof(registry));
}

void memoryDeinitType(unsigned type)
{
    engineAssert(type < MEMORY_TYPE_COUNT);
    threadGlobalMutexLock();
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
    list->head = list->tail = nullptr;
    threadGlobalMutexUnlock();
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
    threadGlobalMutexLock();
    MemoryList *list = &registry.lists[type];
    if (list->tail) {
        list->tail->next = memory;
    } else {
        list->head = memory;
    }
    list->tail = memory;
    threadGlobalMutexUnlock();
    return memory;
}

Memory *memoryFindEntry(unsigned type, const void *ptr)
{
    engineAssert(type < MEMORY_TYPE_COUNT);
    for (Memory *entry = registry.lists[type].head; entry; entry = entry->next) {
        if (entry->ptr == ptr) {
            return entry;
        }
    }
    return nullptr;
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
    for (Memory *entry = registry.lists[MEMORY_TYPE_GENERAL].head; entry; entry = entry->next) {
        engineAssert(entry->ptr);
        if (entry->ptr == ptr) {
            memory = entry;
        }
    }
    if (!memory) {
        memoryAddToGarbageCollection(MEMORY_TYPE_GENERAL, ptr, deinit);
        return ptr;
    }
    void *resized = realloc(memory->ptr, size > 0 ? size : 1);
    engineAssert(resized);
    memory->ptr = resized;
    return resized;
}

Texture *memoryAllocateTexture(Texture *texture)
{
    if (!texture) {
        texture = (Texture *)calloc(1, sizeof(Texture));
        engineAssert(texture);
    }
    memoryAddToGarbageCollection(MEMORY_TYPE_TEXTURE, texture, nullptr);
    return texture;
}

Fbo *memoryAllocateFbo(Fbo *fbo)
{
    if (!fbo) {
        fbo = (Fbo *)calloc(1, sizeof(Fbo));
        engineAssert(fbo);
    }
    memoryAddToGarbageCollection(MEMORY_TYPE_FBO, fbo, nullptr);
    return fbo;
}

Object3d *memoryAllocateObject(Object3d *object)
{
    if (!object) {
        object = (Object3d *)calloc(1, sizeof(Object3d));
        engineAssert(object);
    }
    memoryAddToGarbageCollection(MEMORY_TYPE_OBJECT, object, nullptr);
    return object;
}

Texture *getTextureFromMemory(const char *name)
{
    return (Texture *)findByName(MEMORY_TYPE_TEXTURE, name);
}

Fbo *getFboFromMemory(const char *name)
{
    return (Fbo *)findByName(MEMORY_TYPE_FBO, name);
}

Object3d *getObjectFromMemory(const char *name)
{
    return (Object3d *)findByName(MEMORY_TYPE_OBJECT, name);
}
