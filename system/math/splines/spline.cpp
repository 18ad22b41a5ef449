/*
 * Turns the bytes of a spline file into a container of cubic curves and draws a chosen part of
 * them as OpenGL line strips. Loading checks the whole chain of records before it allocates a
 * spline, fills an unregistered container, then registers it with a handle and, for files, a watch
 * that leads to a reload. Drawing computes a tangent per point, samples the spans between
 * neighbouring points and sends the samples as vertices. The evaluation and the drawing share
 * static scratch buffers, so calls must not overlap.
 */
#include "system/math/splines/spline.h"

#include <sys/stat.h>

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/gl.h>

#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/io/assetWatch.h"
#include "system/io/fileSystem.h"
#include "system/io/io.h"

constexpr size_t RECORD_HEADER_SIZE = 8;  // bytes: point count and line width
constexpr size_t POINT_SIZE = 8;          // bytes: x and y

// The spline container kind: a general block of the registry, named by its handle only.
const Kind SPLINE_CONTAINER_KIND = {
    KIND_SPLINE_CONTAINER, "spline container", nullptr, nullptr, offsetof(SplineContainer, handle), 0,
};

// Scratch space of the drawing: control points and samples of the spline being drawn.
static struct {
    // Grows to the longest spline drawn so far, so entries beyond the current spline's samples are
    // leftovers.
    std::vector<SplinePoint> samples;
    std::vector<float> gamma, delta, tangent;
} scratch;

// Reads a little-endian 32-bit word.
static uint32_t readWord(const unsigned char *bytes)
{
    // Each byte is widened before its shift, so the top byte never lands in the sign bit of an
    // int, and the result does not depend on the machine's byte order or alignment. The bytes 2C
    // 01 00 00 give 44 + 256 = 300.
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

static int32_t readInt(const unsigned char *bytes)
{
    return (int32_t)readWord(bytes);
}

static float readFloat(const unsigned char *bytes)
{
    uint32_t word = readWord(bytes);
    float value;
    memcpy(&value, &word, sizeof(value));
    return value;
}

// Counts the records of a spline file; 0 with the reason written to reason when it cannot be used.
static int countRecords(const unsigned char *data, size_t length, char *reason, size_t reasonSize)
{
    if (length == 0) {
        snprintf(reason, reasonSize, "missing or empty");
        return 0;
    }
    if (length > SPLINE_FILE_MAX) {
        snprintf(reason, reasonSize, "%zu bytes, more than %zu", length, SPLINE_FILE_MAX);
        return 0;
    }
    int records = 0;
    // A record's size is known only from its count, so the walk goes from header to header. A
    // record of 3 points and one of 1 point take 32 and 16 bytes: offset goes 0, 32, 48, and a
    // file of 48 bytes has 2 records.
    for (size_t offset = 0; offset < length; records++) {
        // offset is below length here, so the unsigned subtraction cannot wrap.
        if (length - offset < RECORD_HEADER_SIZE) {
            snprintf(reason, reasonSize, "record %d at byte %zu is shorter than its header", records + 1, offset);
            return 0;
        }
        int32_t count = readInt(data + offset);
        // The count is bounded before it becomes a size, otherwise a negative one would turn into
        // a huge size_t.
        if (count < 0 || count > SPLINE_POINTS_MAX) {
            snprintf(reason, reasonSize, "record %d has a point count of %d (0 to %d)", records + 1, (int)count,
                     SPLINE_POINTS_MAX);
            return 0;
        }
        size_t size = RECORD_HEADER_SIZE + POINT_SIZE * (size_t)count;
        if (length - offset < size) {
            snprintf(reason, reasonSize, "the %d points of record %d run past the end of the file", (int)count,
                     records + 1);
            return 0;
        }
        offset += size;
    }
    return records;
}

// Reads one record into a spline; returns the offset of the next record.
static size_t readSpline(Spline *spline, const unsigned char *data, size_t offset)
{
    // Relies on countRecords having accepted the same bytes, because no length is checked from
    // here on.
    int32_t count = readInt(data + offset);
    int32_t width = readInt(data + offset + 4);
    spline->pointCount = count;
    spline->segments = SPLINE_SEGMENTS;
    spline->lineWidth = width >= 1 ? (float)width : SPLINE_DEFAULT_LINE_WIDTH;
    // A spline without points keeps a null pointer, which free accepts and the drawing skips.
    spline->points = count > 0 ? (SplinePoint *)malloc(sizeof(SplinePoint) * (size_t)count) : nullptr;
    engineAssert(count == 0 || spline->points);
    const unsigned char *pair = data + offset + RECORD_HEADER_SIZE;
    for (int32_t k = 0; k < count; k++, pair += POINT_SIZE) {
        float x = readFloat(pair), y = readFloat(pair + 4);
        // The first pair is a position; each later pair is subtracted from the point before it.
        // The pairs (10, 20), (3, -5), (1, 1) become the points (10, 20), (7, 25), (6, 24).
        if (k == 0) {
            spline->points[k] = {x, y, 0};
        } else {
            spline->points[k] = {spline->points[k - 1].x - x, spline->points[k - 1].y - y, 0};
        }
    }
    return offset + RECORD_HEADER_SIZE + POINT_SIZE * (size_t)count;
}

// Reads the records of a spline file into a container's groups (its handle untouched); 0 with the
// reason written when the bytes cannot be used.
static int fillContainer(SplineContainer *container, const unsigned char *data, size_t length, char *reason,
                         size_t reasonSize)
{
    int records = data ? countRecords(data, length, reason, reasonSize) : 0;
    if (records == 0) {
        if (!data) {
            snprintf(reason, reasonSize, "missing or empty");
        }
        return 0;
    }
    // The container is written only from here on, once the bytes are accepted, so a refusal leaves
    // it as it was.
    container->splineGroupCount = 1;
    container->total = 0;
    container->splineGroups = (SplineGroup *)malloc(sizeof(SplineGroup));
    engineAssert(container->splineGroups);
    SplineGroup *group = container->splineGroups;
    group->splineCount = records;
    group->splines = (Spline *)calloc((size_t)records, sizeof(Spline));
    engineAssert(group->splines);
    size_t offset = 0;
    for (int i = 0; i < records; i++) {
        offset = readSpline(&group->splines[i], data, offset);
        container->total += group->splines[i].pointCount * group->splines[i].segments;
    }
    return 1;
}

// Frees a container's groups, splines and points.
static void freeGroups(SplineContainer *container)
{
    // Inner blocks go first, because the pointers to them are stored in the blocks freed after
    // them. Count and pointer are cleared at the end, so a second call does nothing.
    for (int g = 0; g < container->splineGroupCount; g++) {
        SplineGroup *group = &container->splineGroups[g];
        for (int s = 0; s < group->splineCount; s++) {
            free(group->splines[s].points);
        }
        free(group->splines);
    }
    free(container->splineGroups);
    container->splineGroups = nullptr;
    container->splineGroupCount = 0;
}

// Registers a container holding the groups of loaded, with its handle.
static SplineContainer *registerContainer(const SplineContainer &loaded)
{
    // The copy below hands the groups over: they now belong to the registered container and must
    // not be freed through loaded. It also overwrites the handle field, so the handle has to be
    // created after it.
    SplineContainer *container =
        (SplineContainer *)memoryAllocateGeneral(nullptr, sizeof(SplineContainer), deinitSplineContainer);
    *container = loaded;
    container->handle = handleCreate(KIND_SPLINE_CONTAINER, container);
    return container;
}

// The points are copied out of data, so the container does not need the bytes afterwards. No watch
// is added on this path.
SplineContainer *splineContainerFromData(const char *name, const unsigned char *data, size_t length)
{
    char reason[128];
    SplineContainer loaded = {};
    if (!fillContainer(&loaded, data, length, reason, sizeof(reason))) {
        debugLog(LOG_ERROR, "Spline file '%s' refused: %s", name ? name : "(null)", reason);
        return nullptr;
    }
    return registerContainer(loaded);
}

// Reads a whole spline file whose path is resolved, refusing one above the limit before reading;
// the bytes (freed by the caller) or null with the reason written.
static char *readSplineFile(const char *path, unsigned *length, char *reason, size_t reasonSize)
{
    struct stat info;
    *length = 0;
    // The size comes from the file system, so an oversized file is refused without being read.
    // When stat fails, the open below decides.
    if (stat(path, &info) == 0 && (uint64_t)info.st_size > SPLINE_FILE_MAX) {
        snprintf(reason, reasonSize, "%llu bytes, more than %zu", (unsigned long long)info.st_size,
                 SPLINE_FILE_MAX);
        return nullptr;
    }
    // NOTE: what is no regular file is named in the spline's own refusal line.
    const char *refusal = nullptr;
    FILE *probe = fileOpenRegular(path, &refusal);
    // Written even when the probe succeeds, so that a null from the read below already has its
    // reason.
    snprintf(reason, reasonSize, "%s", refusal ? refusal : "missing or empty");
    if (!probe) {
        return nullptr;
    }
    fclose(probe);
    return readResolvedFile(path, length);
}

// Reads a resolved spline file into loaded; its bytes (freed by the caller), or null with the reason.
static char *readContainer(const char *resolved, SplineContainer *loaded, unsigned *size, char *reason,
                           size_t reasonSize)
{
    char *data = resolved ? readSplineFile(resolved, size, reason, reasonSize) : nullptr;
    if (data && fillContainer(loaded, (const unsigned char *)data, *size, reason, reasonSize)) {
        return data;
    }
    // A refused fill has allocated no groups, so only the bytes need freeing; after a failed read
    // this is a null, which free accepts.
    free(data);
    return nullptr;
}

SplineContainer *loadSplineContainerWithBytes(const char *path, unsigned char **bytes, size_t *length)
{
    *bytes = nullptr;
    *length = 0;
    const char *resolved = path ? getFilePath(path) : nullptr;
    // Preset because readContainer writes no reason when there is no resolved path.
    char reason[128] = "missing or empty";
    unsigned size = 0;
    SplineContainer loaded = {};
    char *data = readContainer(resolved, &loaded, &size, reason, sizeof(reason));
    if (!data) {
        debugLog(LOG_ERROR, "Spline file '%s' refused: %s", path ? path : "(null)", reason);
        return nullptr;
    }
    SplineContainer *container = registerContainer(loaded);
    // The watch is added under the container's address, the same key deinitSplineContainer uses to
    // drop it.
    assetWatchAdd(container, resolved, splineContainerReload);
    *bytes = (unsigned char *)data;
    *length = size;
    return container;
}

SplineContainer *loadSplineContainerFromFile(const char *path)
{
    unsigned char *bytes = nullptr;
    size_t length = 0;
    SplineContainer *container = loadSplineContainerWithBytes(path, &bytes, &length);
    // The spline points are copies, so nothing refers to the bytes any more. After a refusal bytes
    // is still null.
    free(bytes);
    return container;
}

// Loads the new contents beside the old ones and swaps them in only when they are accepted, so a
// refused file leaves the container unchanged. The container keeps its address and handle across
// the swap. Returns 1 after a swap, 0 after a refusal.
int splineContainerReload(void *target, const char *path)
{
    SplineContainer *container = (SplineContainer *)target;
    char reason[128] = "missing or empty";
    unsigned length = 0;
    // Taken before the read, so the refusal below can pass on the error count from before this
    // attempt.
    unsigned errors = debugErrorCount();
    SplineContainer loaded = {};
    char *data = readContainer(path, &loaded, &length, reason, sizeof(reason));
    int ok = data != nullptr;
    free(data);
    if (!ok) {
        assetReloadRefused(errors, "Spline file '%s' changed but cannot be loaded (%s): the last good drawing stays",
                           path, reason);
        return 0;
    }
    freeGroups(container);
    container->splineGroupCount = loaded.splineGroupCount;
    container->splineGroups = loaded.splineGroups;
    container->total = loaded.total;
    // loaded and container share the same group by now, and an accepted file has at least one
    // record, so the pointer is valid.
    debugLog(LOG_PLAIN, "Reloaded spline file '%s' (%d splines)", path, loaded.splineGroups->splineCount);
    return 1;
}

void deinitSplineContainer(void *pointer)
{
    SplineContainer *container = (SplineContainer *)pointer;
    engineAssert(container);
    // The watch goes first, since one left behind would hold the address of a container that has
    // lost its groups. The container's own block is not freed here.
    assetWatchForget(container);
    handleRelease(container->handle);
    container->handle = 0;
    freeGroups(container);
}

// A pointer to a coordinate of SplinePoint, so that one solver and one sampler serve x, y and z.
typedef float SplinePoint::*SplineAxis;

// Computes the tangents of one coordinate (x, y or z) at the m + 1 points.
static void splineTangents(int m, const SplinePoint *points, SplineAxis axis, float *gamma, float *delta,
                           float *tangent)
{
    // Works in one pass from the first point to the last, each step using the gamma, delta and
    // tangent before it. m must be at least 1, because p(1) is read at once. For two points at 0
    // and 1, gamma is 0.5 and 0.667, and the tangents are 1.5 and 1.
    auto p = [&](int i) { return points[i].*axis; };
    gamma[0] = 0.5f;
    delta[0] = 3.0f * (p(1) - p(0)) * gamma[0];
    tangent[0] = delta[0];
    for (int i = 1; i < m; i++) {
        // gamma stays above 0 and at most 0.5, so neither this divisor nor the one after the loop
        // can reach zero.
        gamma[i] = 1.0f / (4.0f - gamma[i - 1]);
        delta[i] = (3.0f * (p(i + 1) - p(i - 1)) - delta[i - 1]) * gamma[i];
        tangent[i] = delta[i] - tangent[i - 1] * gamma[i];
    }
    gamma[m] = 1.0f / (2.0f - gamma[m - 1]);
    delta[m] = (3.0f * (p(m) - p(m - 1)) - delta[m - 1]) * gamma[m];
    tangent[m] = delta[m];
}

// Samples one coordinate of every span into out.
static void splineSamples(int m, int s, const SplinePoint *points, SplineAxis axis, const float *tangent,
                          SplinePoint *out)
{
    auto p = [&](int i) { return points[i].*axis; };
    // Each span is the cubic a + bu + cu² + du³ that meets both end points with their tangents, so
    // neighbouring spans join in place and slope. Points 0 and 1 with tangents 1.5 and 1 give c =
    // -1 and d = 0.5, and u = 0.5 yields 0.5625.
    for (int i = 0; i < m; i++) {
        float a = p(i), b = tangent[i];
        float c = 3.0f * (p(i + 1) - p(i)) - 2.0f * tangent[i] - tangent[i + 1];
        float d = 2.0f * (p(i) - p(i + 1)) + tangent[i] + tangent[i + 1];
        for (int j = 0; j < s; j++) {
            // u stops one step short of 1, because a span's end is the next span's first sample.
            // out therefore holds m * s entries, and the spline's last point is not among them.
            float u = (float)j / (float)s;
            out[(size_t)i * s + j].*axis = ((u * d + c) * u + b) * u + a;
        }
    }
}

void evaluateSpline(SplinePoint *out, int spans, int segments, const SplinePoint *points)
{
    // A single point has no span; leaving here keeps the solver from reading a second point and
    // leaves out unwritten.
    if (spans < 1 || segments < 1) {
        return;
    }
    size_t size = (size_t)spans + 1;
    // The three buffers are always resized together, so the size of gamma stands for all of them.
    if (scratch.gamma.size() < size) {
        scratch.gamma.resize(size);
        scratch.delta.resize(size);
        scratch.tangent.resize(size);
    }
    for (SplineAxis axis : {&SplinePoint::x, &SplinePoint::y, &SplinePoint::z}) {
        splineTangents(spans, points, axis, scratch.gamma.data(), scratch.delta.data(), scratch.tangent.data());
        splineSamples(spans, segments, points, axis, scratch.tangent.data(), out);
    }
}

// Writes spans + 1 tangents, the input evaluateSplineSpan needs to compute single places without
// sampling the whole curve.
void evaluateSplineTangents(SplinePoint *tangents, int spans, const SplinePoint *points)
{
    if (spans < 1) {
        return;
    }
    size_t size = (size_t)spans + 1;
    if (scratch.gamma.size() < size) {
        scratch.gamma.resize(size);
        scratch.delta.resize(size);
        scratch.tangent.resize(size);
    }
    for (SplineAxis axis : {&SplinePoint::x, &SplinePoint::y, &SplinePoint::z}) {
        splineTangents(spans, points, axis, scratch.gamma.data(), scratch.delta.data(), scratch.tangent.data());
        // Copied out at once, because the next axis overwrites the scratch tangents.
        for (size_t i = 0; i < size; i++) {
            tangents[i].*axis = scratch.tangent[i];
        }
    }
}

// Uses the same cubic as splineSamples for a single u, without touching the scratch buffers. It
// reads entries span and span + 1 of both arrays, so span must be below the number of spans; u is
// not clamped.
SplinePoint evaluateSplineSpan(const SplinePoint *points, const SplinePoint *tangents, int span, float u)
{
    SplinePoint sample;
    for (SplineAxis axis : {&SplinePoint::x, &SplinePoint::y, &SplinePoint::z}) {
        float a = points[span].*axis, b = tangents[span].*axis;
        float next = points[span + 1].*axis, nextTangent = tangents[span + 1].*axis;
        float c = 3.0f * (next - a) - 2.0f * b - nextTangent;
        float d = 2.0f * (a - next) + b + nextTangent;
        sample.*axis = ((u * d + c) * u + b) * u + a;
    }
    return sample;
}

// Clamps a fraction to 0..1; NaN gives 0.
static float clampFraction(float fraction)
{
    // NaN fails the first comparison and so ends at 0, which keeps the later conversions to int
    // defined.
    return fraction >= 0 ? (fraction <= 1 ? fraction : 1) : 0;
}

void drawSplineContainer(const SplineContainer *container, float begin, float end)
{
    glStateSettle();
    engineAssert(container);
    begin = clampFraction(begin);
    end = clampFraction(end);
    // counter runs on across the splines, and stop is the count that ends the drawing. With a
    // total of 200, begin 0.25 and end 0.5 give 50 and 100.
    int counter = (int)((double)container->total * begin);
    double stop = (double)container->total * end;
    // Each spline sets its own line width; the caller's is given back.
    GLfloat callerWidth = 1;
    glGetFloatv(GL_LINE_WIDTH, &callerWidth);
    for (int g = 0; g < container->splineGroupCount; g++) {
        const SplineGroup *group = &container->splineGroups[g];
        for (int s = 0; s < group->splineCount; s++) {
            const Spline *spline = &group->splines[s];
            // Without points, last would be negative and its cast to size_t would ask for a huge
            // buffer. A single point passes and gives an empty strip.
            if (spline->pointCount < 1) {
                continue;
            }
            int spans = spline->pointCount - 1;
            int last = spans * spline->segments;
            if (scratch.samples.size() < (size_t)last) {
                scratch.samples.resize((size_t)last);
            }
            evaluateSpline(scratch.samples.data(), spans, spline->segments, spline->points);
            glStateLineWidth(spline->lineWidth);
            glBegin(GL_LINE_STRIP);
            // begin is applied to each spline's own samples: 0.25 of 60 starts at sample 15.
            for (int j = (int)(begin * (double)last); j < last; j++) {
                const SplinePoint &sample = scratch.samples[(size_t)j];
                glVertex3f(sample.x, sample.y, sample.z);
                // The test follows the vertex, so the sample that reaches stop is still drawn.
                // This return skips the normal ending, so the strip must be closed and the width
                // given back here too. With end at 1 the test is off and each spline runs to its
                // last sample.
                if (end < 1 && counter >= stop) {
                    glEnd();
                    glStateLineWidth(callerWidth);
                    return;
                }
                counter++;
            }
            glEnd();
        }
    }
    glStateLineWidth(callerWidth);
}
