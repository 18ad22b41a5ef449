// The resource registry: every long-lived resource is registered here by kind (system/datatypes/kind.h)
// and freed in bulk; records of the kinds with a name look-up are also found by name.
#pragma once

#include <cstddef>

#include "system/datatypes/kind.h"

typedef void (*MemoryDeinit)(void *ptr);

struct Memory {
    void *ptr;            // the registered resource, never null
    MemoryDeinit deinit;  // releases what a general block holds, or null
    Memory *next;         // next entry of the same kind
};

// Empties every kind's list (forgets anything registered before); registered kinds stay.
void memoryInit();
// Frees every resource: general blocks first, then each registry kind by its release order.
void memoryDeinit();
// Frees every resource of one kind and empties its list.
void memoryDeinitType(unsigned kind);
// Registers a record of a registry kind (allocating size zeroed bytes when record is null) and gives it
// a handle at the kind's handle offset; returns the record. Safe from any thread.
void *memoryAllocateRecord(unsigned kind, void *record, size_t size);
// Registers ptr under kind with an optional deinit callback; returns the entry. Safe from any thread.
Memory *memoryAddToGarbageCollection(unsigned kind, void *ptr, MemoryDeinit deinit);
// Allocates (ptr null), resizes (known ptr) or adopts (unknown ptr) a general block.
void *memoryAllocateGeneral(void *ptr, size_t size, MemoryDeinit deinit);
// Returns the oldest record of kind whose name equals name, or null. Safe from any thread; the
// kind's name look-up runs under the registry's lock and must take no lock.
void *memoryFindByName(unsigned kind, const char *name);
// Sets the name field of a record registered before it was named to an own copy of name, under the
// registry's lock, so that look-ups on other threads see the name whole or not at all.
void memorySetRecordName(char **field, const char *name);
// Returns the entry that registers ptr under kind, or null.
Memory *memoryFindEntry(unsigned kind, const void *ptr);
// Returns the number of entries of a kind.
size_t memoryCount(unsigned kind);
