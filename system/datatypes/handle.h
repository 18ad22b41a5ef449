// Checked references to engine objects: a handle names a slot and the slot's generation,
// so a handle of a released object, or of another kind, looks up to nothing in O(1).
#pragma once

#include <cstdint>

typedef uintptr_t Handle;  // 0 is no object

// Kinds of engine objects that scripts hold.
constexpr unsigned HANDLE_KIND_NONE = 0;
constexpr unsigned HANDLE_KIND_TEXTURE = 1;
constexpr unsigned HANDLE_KIND_FBO = 2;
constexpr unsigned HANDLE_KIND_OBJECT = 3;
constexpr unsigned HANDLE_KIND_SYNC_TRACK = 4;
constexpr unsigned HANDLE_KIND_PARTICLE_CONTAINER = 5;
constexpr unsigned HANDLE_KIND_PARTICLE = 6;
constexpr unsigned HANDLE_KIND_SPLINE_CONTAINER = 7;
constexpr unsigned HANDLE_KIND_CAMERA = 8;
constexpr unsigned HANDLE_KIND_COUNT = 9;

constexpr unsigned HANDLE_SLOTS_MAX = 1u << 20;  // live handles at one time
constexpr uintptr_t HANDLE_GENERATION_MAX = ~uintptr_t(0) >> 20;  // uses of a slot before its count wraps to 1

// Gives object a new handle of kind (safe from any thread); 0 once every slot is in use (one log line
// until a slot is free again).
Handle handleCreate(unsigned kind, void *object);
// Ends a handle: later look-ups of it find nothing. Ignores 0 and handles already ended.
void handleRelease(Handle handle);
// Returns the live object of kind behind handle, or null.
void *handleGet(Handle handle, unsigned kind);
// Typed form of handleGet.
template <typename T>
T *handleGet(Handle handle, unsigned kind)
{
    return (T *)handleGet(handle, kind);
}
// Returns the name of a kind for messages ("texture", "frame buffer", ...).
const char *handleKindName(unsigned kind);
// Returns the number of live handles.
unsigned handleCount();
// Sets the use count of a free slot, as if it had been used that often (tests reach the wrap with it);
// ignored for a slot in use or never used.
void handleSetSlotGeneration(unsigned index, uintptr_t generation);
