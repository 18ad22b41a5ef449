// The spline editor mode: freehand strokes drawn with the mouse as smooth curves, control points
// dragged, strokes undone, and everything saved to numbered "draw%d.dat" spline files.
#pragma once

#include "system/math/splines/spline.h"

constexpr int SPLINE_EDITOR_SLOTS = 1024;               // strokes the editor holds
constexpr int SPLINE_EDITOR_SEGMENTS = 12;              // curve samples per span
constexpr int SPLINE_EDITOR_SELECT_DISTANCE = 10;       // pixels around a control point that pick it
constexpr int SPLINE_EDITOR_DEFAULT_WIDTH = 3;          // pixels of a new stroke's line
constexpr int SPLINE_EDITOR_POINT_SIZE = 10;            // pixels of a shown control point
constexpr int SPLINE_EDITOR_LINE_WIDTH_MAX = 1 << 24;   // pixels: wider widths read from a file are narrowed
constexpr int SPLINE_EDITOR_STROKE_POINTS_MAX = SPLINE_POINTS_MAX;  // control points of one stroke
constexpr const char *SPLINE_EDITOR_FILE_FORMAT = "draw%d.dat";    // saved in the working directory
constexpr const char *SPLINE_EDITOR_DATA_DIRECTORY = "splines/";   // with --data: saved there in the demo folder

// Empties every slot and resets the editor: slot 0 current, file number 1.
void splineEditorInit();
// Appends the records of a spline file (resolved under data/) to the next slots; a refused file adds none.
void splineEditorLoad(const char *path);
// One editor frame without the buffer swap: input, drawing, saving.
void splineEditorUpdate();
// One editor frame: splineEditorUpdate, then the buffer swap.
void splineEditorRun();
// Frees the points of every slot.
void splineEditorDeinit();

// Returns the number of slots in use.
int splineEditorGetSplineCount();
// Returns the slot that receives new points.
int splineEditorGetCurrentSpline();
// Returns the number of control points of a slot (0 outside the slots).
int splineEditorGetPointCount(int slot);
// Returns control point index of a slot (x, y; z 0), or null outside.
const SplinePoint *splineEditorGetPoint(int slot, int index);
// Returns the line width of a slot in pixels (0 outside the slots).
int splineEditorGetLineWidth(int slot);
// Returns the number in the name of the file F1 writes.
int splineEditorGetFileNumber();
// Returns the status line shown under the help (the last save, refusal or load message).
const char *splineEditorGetMessage();
