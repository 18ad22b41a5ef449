// The C library heap's policy for a process that draws frames: memory freed during a frame stays
// with the process for the next one, so the frame's cost does not hang on where its blocks landed.
// Each platform has its own file.
#pragma once

#include <cstddef>

// Freed memory the heap keeps for reuse before it gives any back to the system, in bytes.
constexpr size_t HEAP_KEPT_FREE_BYTES = 64u << 20;
// Blocks from this size on are mapped from the system on their own and given back when freed.
constexpr size_t HEAP_OWN_MAPPING_BYTES = 32u << 20;

// Sets the policy (start-up, before the window opens); 1 when it is in force or the platform's heap
// needs none, 0 when the C library refused it (logged once).
int heapKeepFreedMemory();
