#include "system/datatypes/handle.h"

#include <atomic>
#include <mutex>

#include "system/debug/debug.h"

// A handle packs the slot index in its low bits and the slot's generation above them.
constexpr unsigned INDEX_BITS = 20;
constexpr uintptr_t INDEX_MASK = (uintptr_t(1) << INDEX_BITS) - 1;
constexpr uintptr_t GENERATION_MAX = HANDLE_GENERATION_MAX;
static_assert(GENERATION_MAX == ~uintptr_t(0) >> INDEX_BITS, "the generation takes the bits above the index");
constexpr unsigned CHUNK_SLOTS = 4096;  // slots allocated together; chunks never move
constexpr unsigned CHUNK_COUNT = HANDLE_SLOTS_MAX / CHUNK_SLOTS;
static_assert(HANDLE_SLOTS_MAX == (1u << INDEX_BITS), "a handle's index bits address every slot");

static const char *const KIND_NAMES[] = {
    "nothing", "texture", "frame buffer", "3D object", "sync track", "particle container", "particle",
    "spline container", "camera",
};
static_assert(sizeof(KIND_NAMES) / sizeof(KIND_NAMES[0]) == HANDLE_KIND_COUNT, "every kind has a name");

// NOTE: look-ups read a slot without the lock; the generation is published last with release
// order, so a reader that sees a generation also sees the object and kind stored before it.
struct HandleSlot {
    std::atomic<uintptr_t> generation;  // even: free; odd: in use
    std::atomic<void *> object;
    std::atomic<unsigned> kind;
    unsigned nextFree;  // index + 1 of the next free slot, 0 none
};

// The handle table's lock comes last in the engine's lock order (global, registry, handle): it may be
// taken while the others are held (a record's release ends its handle), and nothing is locked under it.
static struct {
    std::mutex lock;                                   // serialises creation and release
    std::atomic<HandleSlot *> chunks[CHUNK_COUNT] = {};  // chunks in use, allocated on demand
    unsigned used = 0;                                 // slots ever handed out
    unsigned firstFree = 0;                            // index + 1 of a released slot, 0 none
    unsigned live = 0;
    int exhaustionReported = 0;  // the refusal of a full table is logged once until a slot frees
} handles;

// Returns the slot of an index, or null when its chunk does not exist.
static HandleSlot *slotAt(uintptr_t index)
{
    if (index >= HANDLE_SLOTS_MAX) {
        return nullptr;
    }
    HandleSlot *chunk = handles.chunks[index / CHUNK_SLOTS].load(std::memory_order_acquire);
    return chunk ? &chunk[index % CHUNK_SLOTS] : nullptr;
}

// Takes a free slot index (lock held); HANDLE_SLOTS_MAX when none is left.
static unsigned takeSlot()
{
    if (handles.firstFree) {
        unsigned index = handles.firstFree - 1;
        handles.firstFree = slotAt(index)->nextFree;
        return index;
    }
    if (handles.used == HANDLE_SLOTS_MAX) {
        return HANDLE_SLOTS_MAX;
    }
    unsigned index = handles.used++;
    std::atomic<HandleSlot *> &chunk = handles.chunks[index / CHUNK_SLOTS];
    if (!chunk.load(std::memory_order_relaxed)) {
        HandleSlot *slots = new HandleSlot[CHUNK_SLOTS]();
        chunk.store(slots, std::memory_order_release);
    }
    return index;
}

Handle handleCreate(unsigned kind, void *object)
{
    engineAssert(kind > HANDLE_KIND_NONE && kind < HANDLE_KIND_COUNT);
    engineAssert(object);
    std::lock_guard<std::mutex> guard(handles.lock);
    unsigned index = takeSlot();
    if (index == HANDLE_SLOTS_MAX) {
        if (!handles.exhaustionReported) {
            debugLog(LOG_ERROR, "All %u object handles are in use; the %s gets none (and so does every object "
                     "until one is released)", HANDLE_SLOTS_MAX, KIND_NAMES[kind]);
            handles.exhaustionReported = 1;
        }
        return 0;
    }
    HandleSlot *slot = slotAt(index);
    // Generations wrap from the largest odd value back to 1, never to 0.
    uintptr_t generation = slot->generation.load(std::memory_order_relaxed) + 1;
    if (generation > GENERATION_MAX) {
        generation = 1;
    }
    slot->object.store(object, std::memory_order_relaxed);
    slot->kind.store(kind, std::memory_order_relaxed);
    slot->generation.store(generation, std::memory_order_release);
    handles.live++;
    return (generation << INDEX_BITS) | index;
}

// Returns the slot a handle names while it is live, or null.
static HandleSlot *liveSlot(Handle handle)
{
    HandleSlot *slot = slotAt(handle & INDEX_MASK);
    if (!slot || handle == 0) {
        return nullptr;
    }
    uintptr_t generation = handle >> INDEX_BITS;
    if ((generation & 1) == 0 || slot->generation.load(std::memory_order_acquire) != generation) {
        return nullptr;
    }
    return slot;
}

void handleRelease(Handle handle)
{
    if (handle == 0) {
        return;
    }
    std::lock_guard<std::mutex> guard(handles.lock);
    HandleSlot *slot = liveSlot(handle);
    if (!slot) {
        return;
    }
    uintptr_t generation = slot->generation.load(std::memory_order_relaxed) + 1;
    slot->generation.store(generation > GENERATION_MAX ? 0 : generation, std::memory_order_release);
    slot->object.store(nullptr, std::memory_order_relaxed);
    slot->kind.store(HANDLE_KIND_NONE, std::memory_order_relaxed);
    slot->nextFree = handles.firstFree;
    handles.firstFree = (unsigned)(handle & INDEX_MASK) + 1;
    handles.live--;
    handles.exhaustionReported = 0;
}

void *handleGet(Handle handle, unsigned kind)
{
    HandleSlot *slot = liveSlot(handle);
    if (!slot || slot->kind.load(std::memory_order_relaxed) != kind) {
        return nullptr;
    }
    return slot->object.load(std::memory_order_relaxed);
}

const char *handleKindName(unsigned kind)
{
    return kind < HANDLE_KIND_COUNT ? KIND_NAMES[kind] : "unknown kind";
}

unsigned handleCount()
{
    std::lock_guard<std::mutex> guard(handles.lock);
    return handles.live;
}

void handleSetSlotGeneration(unsigned index, uintptr_t generation)
{
    std::lock_guard<std::mutex> guard(handles.lock);
    HandleSlot *slot = index < handles.used ? slotAt(index) : nullptr;
    if (slot && (slot->generation.load(std::memory_order_relaxed) & 1) == 0) {
        slot->generation.store(generation & ~uintptr_t(1), std::memory_order_release);
    }
}
