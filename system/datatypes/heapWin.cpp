// The heap's policy on Windows: none is set; the C runtime has no switch for when its heap gives
// freed memory back (the Linux build has its own file).
#include "system/datatypes/heap.h"

int heapKeepFreedMemory()
{
    return 1;
}
