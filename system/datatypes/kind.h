// The kinds of engine records, listed once: each kind's module declares its description (name, release
// step, name look-up, place in the release order) and the start-up registers it once
// (systemConnectLayers); the registry's lists and the handles' kinds both use these ids.
#pragma once

#include <cstddef>

// The kinds; a new kind adds its id here (before KIND_COUNT) and its description to the start-up's list.
enum : unsigned {
    KIND_GENERAL,  // heap blocks of the registry, freed at every refresh; no handle
    KIND_TEXTURE,
    KIND_FBO,
    KIND_OBJECT,
    KIND_SYNC_TRACK,
    KIND_PARTICLE_CONTAINER,
    KIND_PARTICLE,
    KIND_SPLINE_CONTAINER,
    KIND_CAMERA,
    KIND_COUNT
};

// One kind of record. A kind with a release step is a registry kind: its records are registered by
// memoryAllocateRecord, which also gives each its handle, and freed by the registry in bulk.
struct Kind {
    unsigned id;                                // KIND_*
    const char *name;                           // for messages: "texture", "frame buffer", ...
    void (*release)(void *record);              // releases what a record holds before the registry frees it;
                                                // null: not a registry kind
    const char *(*nameOf)(const void *record);  // the record's name: the registry finds the kind's records by
                                                // name and keeps them over a shallow refresh; null: never
    size_t handleOffset;                        // where memoryAllocateRecord stores the record's Handle
    int releaseOrder;                           // when the registry frees every kind: lower first
};

// Records a kind's description (once at start-up, before any worker thread runs).
void kindRegister(const Kind *kind);
// Returns the description of a kind, or null when it is not registered.
const Kind *kindGet(unsigned id);
// Returns a kind's name for messages ("general block" for KIND_GENERAL, "unknown kind" when unregistered).
const char *kindName(unsigned id);

// The release step of a kind whose records are T, derived from the module's own function.
template <typename T, void (*RELEASE)(T *)>
void kindRelease(void *record)
{
    RELEASE((T *)record);
}

// The name look-up of a kind whose records keep their name in the field NAME.
template <typename T, char *T::*NAME>
const char *kindNameField(const void *record)
{
    return ((const T *)record)->*NAME;
}
