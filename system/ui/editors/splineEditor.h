// The spline editor mode: splines drawn and edited with the mouse.
#pragma once

// Loads a spline file to edit.
void splineEditorLoad(const char *filename);
// Sets the editor up.
void splineEditorInit();
// Runs one editor frame.
void splineEditorRun();
// Takes the editor down.
void splineEditorDeinit();
