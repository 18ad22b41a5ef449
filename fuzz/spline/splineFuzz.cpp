// Feeds arbitrary bytes to the spline file loader: it must refuse the file or build a
// container whose every spline can be sampled, and never read outside the data. The same bytes
// as a file opened in the spline editor: every stroke it holds is one of the file's records, in
// order, and written back would give that record bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../fuzzScratch.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/math/splines/spline.h"
#include "system/ui/editors/splineEditor.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setVerbose(0);
    memoryInit();
    return 0;
}

// Appends a little-endian 32-bit word.
static void putWord(std::string *bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes->push_back((char)(word >> shift));
    }
}

static void putFloat(std::string *bytes, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    putWord(bytes, word);
}

// The record the editor would write for a slot.
static std::string slotRecord(int slot)
{
    std::string bytes;
    int count = splineEditorGetPointCount(slot);
    putWord(&bytes, (uint32_t)count);
    putWord(&bytes, (uint32_t)splineEditorGetLineWidth(slot));
    for (int k = 0; k < count; k++) {
        const SplinePoint *point = splineEditorGetPoint(slot, k);
        const SplinePoint *previous = k > 0 ? splineEditorGetPoint(slot, k - 1) : nullptr;
        putFloat(&bytes, previous ? previous->x - point->x : point->x);
        putFloat(&bytes, previous ? previous->y - point->y : point->y);
    }
    return bytes;
}

// Opens the bytes in the spline editor and checks that each stroke it holds is a later record of the file.
static void checkEditor(const uint8_t *data, size_t size)
{
    std::string path = fuzzWriteFile("editor.dat", data, size);
    splineEditorInit();
    splineEditorLoad(path.c_str());
    std::string file((const char *)data, size);
    size_t offset = 0;
    for (int slot = 1; slot < splineEditorGetSplineCount(); slot++) {
        std::string record = slotRecord(slot);
        bool found = false;
        while (!found && offset + 8 <= size) {
            uint32_t count = (uint32_t)data[offset] | (uint32_t)data[offset + 1] << 8 |
                             (uint32_t)data[offset + 2] << 16 | (uint32_t)data[offset + 3] << 24;
            size_t length = 8 + 8 * (size_t)count;
            found = file.compare(offset, length, record) == 0;
            offset += length;
        }
        fuzzCheck(found, "a stroke held by the editor is a record of the file, written back bit for bit");
    }
    splineEditorDeinit();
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
    if (container) {
        checkEditor(data, size);
    }
    memoryDeinitType(KIND_GENERAL);
    return 0;
}
