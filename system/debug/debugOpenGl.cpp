/*
 * Takes codes off OpenGL's error queue into one stored value: the check fetches and classifies it,
 * then the printing loop logs it and drains the rest.
 */
#include "system/debug/debugOpenGl.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"

static struct {
    GLenum lastOpenGlError;
    GLenum lastPrintedOpenGlError;
} glDebug;

int checkOpenGlError()
{
    glDebug.lastOpenGlError = glGetError();
    GLenum error = glDebug.lastOpenGlError;
    if (error == GL_NO_ERROR || error == GL_STACK_OVERFLOW || error == GL_STACK_UNDERFLOW) {
        return 0;
    }
    return error == glDebug.lastPrintedOpenGlError ? 1 : 2;
}

void printOpenGlErrors()
{
    // The check already removed the stored code from GL's queue, so it is logged before glGetError
    // fetches the next.
    while (glDebug.lastOpenGlError != GL_NO_ERROR) {
        debugLog(LOG_ERROR, "OpenGL Error: %s", (const char *)gluErrorString(glDebug.lastOpenGlError));
        glDebug.lastPrintedOpenGlError = glDebug.lastOpenGlError;
        glDebug.lastOpenGlError = glGetError();
    }
}

void flagOpenGlErrors()
{
    printOpenGlErrors();
    engineRaiseErrorFlag(WINDOW_ERROR_OPENGL);
}
