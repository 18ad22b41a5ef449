#include "system/graphics/graphics.h"

#include <GL/gl.h>

#include "system/ui/window/window.h"

static struct {
    float clearColor[4];
} graphics = {{0, 0, 0, 1}};

void setClearColor(float r, float g, float b, float a)
{
    graphics.clearColor[0] = r;
    graphics.clearColor[1] = g;
    graphics.clearColor[2] = b;
    graphics.clearColor[3] = a;
}

void getClearColor(float *rgba)
{
    for (int i = 0; i < 4; i++) {
        rgba[i] = graphics.clearColor[i];
    }
}

void cameraInit() {}

void viewReset()
{
    windowUpdateViewport();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
