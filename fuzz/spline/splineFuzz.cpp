// Feeds arbitrary bytes to the spline file loader: it must refuse the file or build a
// container whose every spline can be sampled, and never read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/math/splines/spline.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setVerbose(0);
    memoryInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size heap copy, so the address sanitizer catches a read past the end.
    unsigned char *copy = (unsigned char *)malloc(size ? size : 1);
    memcpy(copy, data, size);
    SplineContainer *container = splineContainerFromData("fuzz.dat", copy, size);
    free(copy);
    if (container) {
        long points = 0;
        for (int g = 0; g < container->splineGroupCount; g++) {
            const SplineGroup &group = container->splineGroups[g];
            for (int s = 0; s < group.splineCount; s++) {
                const Spline &spline = group.splines[s];
                points += spline.pointCount;
                if (spline.pointCount > 1 && spline.pointCount <= 4096) {
                    int spans = spline.pointCount - 1;
                    SplinePoint *out = (SplinePoint *)malloc(sizeof(SplinePoint) * spans * spline.segments);
                    evaluateSpline(out, spans, spline.segments, spline.points);
                    free(out);
                }
            }
        }
        if (container->total != points * SPLINE_SEGMENTS) {
            __builtin_trap();
        }
    }
    memoryDeinitType(MEMORY_TYPE_GENERAL);
    return 0;
}
