// The resource registry: every long-lived resource is registered here by type
// and freed in bulk; textures, frame buffers and 3D objects are also found by name.
#pragma once

#include <cstddef>

struct Texture;
struct Fbo;
struct Object3d;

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

// Empties the four lists (forgets anything registered before).
void memoryInit();
// Frees every resource: general blocks, frame buffers, textures, then objects.
void memoryDeinit();
// Frees every resource of one type and empties its list.
void memoryDeinitType(unsigned type);
// Registers ptr under type with an optional deinit callback; returns the entry.
Memory *memoryAddToGarbageCollection(unsigned type, void *ptr, MemoryDeinit deinit);
// Allocates (ptr null), resizes (known ptr) or adopts (unknown ptr) a general block.
void *memoryAllocateGeneral(void *ptr, size_t size, MemoryDeinit deinit);
// Registers a texture record, allocating one when null.
Texture *memoryAllocateTexture(Texture *texture);
// Registers a frame buffer record, allocating one when null.
Fbo *memoryAllocateFbo(Fbo *fbo);
// Registers a 3D object record, allocating one when null.
Object3d *memoryAllocateObject(Object3d *object);
// Returns the oldest texture registered under name, or null.
Texture *getTextureFromMemory(const char *name);
// Returns the oldest frame buffer registered under name, or null.
Fbo *getFboFromMemory(const char *name);
// Returns the oldest 3D object registered under name, or null.
Object3d *getObjectFromMemory(const char *name);
// Returns the entry that registers ptr under type, or null.
Memory *memoryFindEntry(unsigned type, const void *ptr);
