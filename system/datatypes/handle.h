// Checked references to engine objects: a handle names a slot and the slot's generation,
// so a handle of a released object, or of another kind, looks up to nothing in O(1).
#pragma once

#include <cstdint>

#include "system/datatypes/kind.h"  // the kinds (KIND_*) a handle names

typedef uintptr_t Handle;  // 0 is no object

constexpr unsigned HANDLE_SLOTS_MAX = 1u << 20;  // live handles at one time
constexpr uintptr_t HANDLE_GENERATION_MAX = ~uintptr_t(0) >> 20;  // uses of a slot before its count wraps to 1

// Gives object a new handle of kind (not KIND_GENERAL; safe from any thread); 0 once every slot is in use (one log line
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
// Returns the number of live handles.
unsigned handleCount();
// Sets the use count of a free slot, as if it had been used that often (tests reach the wrap with it);
// ignored for a slot in use or never used.
void handleSetSlotGeneration(unsigned index, uintptr_t generation);
