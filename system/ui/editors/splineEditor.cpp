#include "system/ui/editors/splineEditor.h"

#include <GL/gl.h>

#include "system/ui/window/windowSdl.h"

void splineEditorLoad(const char *) {}

void splineEditorInit() {}

void splineEditorRun()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    windowSwapBuffers();
}

void splineEditorDeinit() {}
