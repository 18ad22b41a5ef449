// The resource registry: every long-lived resource is registered here by type
// and freed in bulk; records of the named types are also found by name.
#pragma once

#include <cstddef>

constexpr unsigned MEMORY_TYPE_GENERAL = 0;
constexpr unsigned MEMORY_TYPE_FBO = 1;
constexpr unsigned MEMORY_TYPE_TEXTURE = 2;
constexpr unsigned MEMORY_TYPE_OBJECT = 3;
constexpr unsigned MEMORY_TYPE_COUNT = 4;

typedef void (*MemoryDeinit)(void *ptr);

struct Memory {
    void *ptr;            // the registered resource, never null
    MemoryDeinit deinit;  // releases what a general block holds, or null
    Memory *next;         // next entry of the same type
};

// How the registry releases and names the records of one type; each kind's own module
// registers it before it registers its first record.
struct MemoryType {
    const char *name;                        // the kind, for log lines
    MemoryDeinit release;                    // releases what a record holds, before the registry frees it
    const char *(*nameOf)(const void *ptr);  // a record's name for look-ups (null: none), or null
};

// Empties the four lists (forgets anything registered before); registered types stay.
void memoryInit();
// Frees every resource: general blocks, frame buffers, textures, then objects.
void memoryDeinit();
// Frees every resource of one type and empties its list.
void memoryDeinitType(unsigned type);
// Tells the registry how to release and name the records of a type (MEMORY_TYPE_GENERAL excepted).
void memoryRegisterType(unsigned type, const MemoryType *info);
// Registers a record of a named type (allocating size zeroed bytes when record is null), after
// telling the registry how to release and name that type; returns the record.
void *memoryAllocateRecord(unsigned type, const MemoryType *info, void *record, size_t size);
// Registers ptr under type with an optional deinit callback; returns the entry. Safe from any thread.
Memory *memoryAddToGarbageCollection(unsigned type, void *ptr, MemoryDeinit deinit);
// Allocates (ptr null), resizes (known ptr) or adopts (unknown ptr) a general block.
void *memoryAllocateGeneral(void *ptr, size_t size, MemoryDeinit deinit);
// Returns the oldest record of type whose name equals name, or null. Safe from any thread; the
// kind's name callback runs under the registry's lock and must take no lock.
void *memoryFindByName(unsigned type, const char *name);
// Sets the name field of a record registered before it was named to an own copy of name, under the
// registry's lock, so that look-ups on other threads see the name whole or not at all.
void memorySetRecordName(char **field, const char *name);
// Returns the entry that registers ptr under type, or null.
Memory *memoryFindEntry(unsigned type, const void *ptr);
// Returns the number of entries of a type.
size_t memoryCount(unsigned type);
