// The spline editor mode: freehand strokes drawn with the mouse as smooth curves, control points
// dragged, strokes undone, and everything saved to numbered "draw%d.dat" spline files.
#pragma once

#include "system/math/splines/spline.h"

constexpr int SPLINE_EDITOR_SLOTS = 1024;               // strokes the editor holds
constexpr int SPLINE_EDITOR_SEGMENTS = 12;              // curve samples per span
constexpr int SPLINE_EDITOR_SELECT_DISTANCE = 10;       // pixels around a control point that pick it
constexpr int SPLINE_EDITOR_DEFAULT_WIDTH = 3;          // pixels of a new stroke's line
constexpr int SPLINE_EDITOR_POINT_SIZE = 10;            // pixels of a shown control point
constexpr int SPLINE_EDITOR_LINE_WIDTH_MAX = 1 << 24;   // pixels: records with wider widths are refused
constexpr int SPLINE_EDITOR_SAMPLES_PER_EDGE_PIXEL = 16; // curve samples of one stroke per pixel of width + height
constexpr int SPLINE_EDITOR_SAMPLES_MIN = 4096;         // curve samples one stroke may always have
constexpr int SPLINE_EDITOR_STROKE_POINTS_MAX = SPLINE_POINTS_MAX;  // control points of one stroke
constexpr const char *SPLINE_EDITOR_FILE_FORMAT = "draw%d.dat";    // saved in the working directory
constexpr const char *SPLINE_EDITOR_CAPTION = "Spline editor";     // the window's caption in editor mode
constexpr const char *SPLINE_EDITOR_DATA_DIRECTORY = "splines/";   // with --data: saved there in the demo folder

// Empties every slot and resets the editor: slot 0 current, file number 1.
void splineEditorInit();
// Appends the records of a spline file (resolved under data/) to the next slots; a refused file adds none.
// Records the editor cannot hold as they are (width outside 1 to 2^24, points not finite or not saved
// back bit for bit, beyond the last slot) are refused with a line, and F1 then never writes over the file.
void splineEditorLoad(const char *path);
// One editor frame without the buffer swap: input, drawing, saving. A stroke's curve is evaluated
// again only when its points change, into at most 16 x (width + height) samples (4096 at least).
void splineEditorUpdate();
// One editor frame: splineEditorUpdate, then the buffer swap.
void splineEditorRun();
// Frees the points of every slot.
void splineEditorDeinit();

// Returns the number of slots in use.
int splineEditorGetSplineCount();
// Returns the number of strokes, as the help line counts them: the slots that hold points.
int splineEditorGetStrokeCount();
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
