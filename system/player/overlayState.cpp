#include "system/player/overlayState.h"

#include <GL/gl.h>

#include "system/graphics/glState.h"
#include "system/graphics/graphics.h"

void overlayStateBegin(GlStateSnapshot *saved, int width, int height)
{
    glStateBegin(saved);
    glStateEnable(GL_DEPTH_TEST, 0);
    glStateEnable(GL_LINE_SMOOTH, 0);
    glViewport(0, 0, width, height);
    glShadeModel(GL_FLAT);
    glStateDepthMask(0);
    glStateEnable(GL_BLEND, 1);
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // NOTE: the engine's 2D canvas keeps text drawn inside this one; the projection is set again
    // in case a script left a canvas open, which makes this begin only nest.
    perspective2dBegin(width, height);
    glStateMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glStateMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void overlayStateEnd(const GlStateSnapshot *saved)
{
    perspective2dEnd();
    glStateEnd(saved);
}
