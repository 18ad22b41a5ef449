// OpenGL error checks that every player phase runs after drawing.
#pragma once

#include "system/debug/debug.h"

// Reads the GL error: 0 none (stack over/underflow ignored), 1 same as last printed, 2 new.
int checkOpenGlError();
// Logs the stored error and every further pending one.
void printOpenGlErrors();
// Lists the pending errors and raises the caption's "OpenGL ERROR" flag.
void flagOpenGlErrors();

// The usual check after a phase: on an error, logs the formatted phase, lists the errors, flags the caption.
#define reportOpenGlErrors(...)                \
    do {                                       \
        if (checkOpenGlError()) {              \
            debugLog(LOG_ERROR, __VA_ARGS__);  \
            flagOpenGlErrors();                \
        }                                      \
    } while (0)
