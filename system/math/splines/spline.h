// Spline files: freehand line drawings as lists of 2D control points, loaded into a container
// and drawn, wholly or from a begin to an end fraction, as smooth cubic Hermite line strips.
#pragma once

#include <cstddef>

#include "system/datatypes/handle.h"

constexpr int SPLINE_SEGMENTS = 10;                // samples per span of a loaded spline
constexpr float SPLINE_DEFAULT_LINE_WIDTH = 3.0f;  // pixels, for a width field below 1
constexpr int SPLINE_POINTS_MAX = 1 << 20;         // control points of one spline in a file
constexpr size_t SPLINE_FILE_MAX = 64u << 20;      // bytes of a spline file

struct SplinePoint {
    float x, y, z;
};

struct Spline {
    int pointCount;
    int segments;     // samples per span
    float lineWidth;  // pixels
    SplinePoint *points;
};

struct SplineGroup {
    int splineCount;
    Spline *splines;
};

struct SplineContainer {
    int splineGroupCount;
    int total;  // sum over every loaded point of its spline's segments
    SplineGroup *splineGroups;
    Handle handle;  // how scripts refer to the container
};

// The spline container kind: registry general blocks, so only their handles use it.
extern const Kind SPLINE_CONTAINER_KIND;

// Fills out with spans * segments samples of the curve through the spans + 1 points
// (span after span, each from its control point; the last point itself is not sampled).
void evaluateSpline(SplinePoint *out, int spans, int segments, const SplinePoint *points);
// Fills tangents with the curve's tangent at each of the spans + 1 points (the ones evaluateSpline uses).
void evaluateSplineTangents(SplinePoint *tangents, int spans, const SplinePoint *points);
// Returns the curve at fraction u (0..1) of span i, from the points and their tangents; u = j / segments
// gives evaluateSpline's sample j of that span.
SplinePoint evaluateSplineSpan(const SplinePoint *points, const SplinePoint *tangents, int span, float u);
// Loads a spline file into a registered container; null (one level-3 line) when the file cannot be used.
SplineContainer *loadSplineContainerFromFile(const char *path);
// As loadSplineContainerFromFile, and hands the file's bytes to the caller (free them) when it loads.
SplineContainer *loadSplineContainerWithBytes(const char *path, unsigned char **bytes, size_t *length);
// Builds a registered container from the bytes of a spline file; null (one level-3 line naming name) when unusable.
SplineContainer *splineContainerFromData(const char *name, const unsigned char *data, size_t length);
// Reads path again into the container target (tool mode); 1, or 0 after one error line (the last
// good drawing stays). The reload of the asset watch for spline files.
int splineContainerReload(void *target, const char *path);
// Releases what a container owns and its handle (the registry's release function; frees not the record).
void deinitSplineContainer(void *container);
// Draws the part of the container from fraction begin to fraction end (each clamped to 0..1; NaN is 0).
void drawSplineContainer(const SplineContainer *container, float begin, float end);
