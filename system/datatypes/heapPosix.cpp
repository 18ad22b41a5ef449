// The heap's policy through mallopt: glibc's on Linux, the browser's allocator takes the same
// switches (the Windows build has its own file).
// NOTE: glibc gives the free top of its heap back to the system as soon as it passes 128 KB, and
// grows it again on the next allocation, every new page faulting in. A driver that builds its
// frame's work in blocks it frees when the frame is flushed then pays that on every frame whenever
// nothing live sits above those blocks, which depends on everything allocated before. Keeping the
// freed top makes the cost the same whatever the layout. A C library without these switches keeps
// its heap as it is.
#include "system/datatypes/heap.h"

#include <malloc.h>

#include "system/debug/debug.h"

int heapKeepFreedMemory()
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    // NOTE: setting either fixes both, so large blocks would otherwise be mapped and unmapped each time.
    if (mallopt(M_TRIM_THRESHOLD, (int)HEAP_KEPT_FREE_BYTES) != 1 ||
        mallopt(M_MMAP_THRESHOLD, (int)HEAP_OWN_MAPPING_BYTES) != 1) {
        debugLog(LOG_WARNING, "The C library refused the heap's policy (keep %zu MB freed, map blocks of "
                 "%zu MB on their own); frames may give memory back and fault it in again.",
                 HEAP_KEPT_FREE_BYTES >> 20, HEAP_OWN_MAPPING_BYTES >> 20);
        return 0;
    }
#endif
    return 1;
}
