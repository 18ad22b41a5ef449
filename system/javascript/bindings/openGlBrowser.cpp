// The OpenGL 1.1 script functions the browser build can run: those WebGL and the toolchain's GL
// emulation carry, and those the engine's own layer carries there (immediate mode, display lists,
// rectangles), and the client array copies of the engine. The others are refused in the browser with one line naming them, once each.
#include <cstring>

#include "system/javascript/bindings/openGlBinding.h"

// In alphabetical order (strcmp), for the binary search.
static const char *const BROWSER_FUNCTIONS[] = {
    "glAlphaFunc", "glBegin", "glBindTexture", "glBlendFunc", "glCallList", "glClear", "glClearColor",
    "glClearDepth", "glClearStencil", "glClipPlane", "glColor3b", "glColor3bv", "glColor3d", "glColor3dv",
    "glColor3f", "glColor3fv", "glColor3i", "glColor3iv", "glColor3s", "glColor3sv", "glColor3ub",
    "glColor3ubv", "glColor3ui", "glColor3uiv", "glColor3us", "glColor3usv", "glColor4b", "glColor4bv",
    "glColor4d", "glColor4dv", "glColor4f", "glColor4fv", "glColor4i", "glColor4iv", "glColor4s", "glColor4sv",
    "glColor4ub", "glColor4ubv", "glColor4ui", "glColor4uiv", "glColor4us", "glColor4usv", "glColorMask",
    "glColorPointerFloats", "glCopyTexImage2D", "glCopyTexSubImage2D", "glCullFace", "glDeleteLists",
    "glDeleteTextures", "glDepthFunc", "glDepthMask", "glDepthRange", "glDisable", "glDisableClientState",
    "glDrawArrays", "glEnable", "glEnableClientState", "glEnd", "glEndList", "glFinish", "glFlush", "glFogf",
    "glFogfv", "glFogi", "glFogiv", "glFrontFace", "glFrustum", "glGenLists", "glGenTextures", "glGetBooleanv",
    "glGetDoublev", "glGetError", "glGetFloatv", "glGetIntegerv", "glGetTexParameterfv", "glGetTexParameteriv",
    "glHint", "glIsEnabled", "glIsList", "glIsTexture", "glLightModelf", "glLightModelfv", "glLightf",
    "glLightfv", "glLineWidth", "glListBase", "glLoadIdentity", "glLoadMatrixd", "glLoadMatrixf", "glMaterialf",
    "glMaterialfv", "glMatrixMode", "glMultMatrixd", "glMultMatrixf", "glNewList", "glNormal3b", "glNormal3bv",
    "glNormal3d", "glNormal3dv", "glNormal3f", "glNormal3fv", "glNormal3i", "glNormal3iv", "glNormal3s",
    "glNormal3sv", "glOrtho", "glPixelStorei", "glPointSize", "glPolygonMode", "glPolygonOffset", "glPopMatrix",
    "glPushMatrix", "glRectd", "glRectdv", "glRectf", "glRectfv", "glRecti", "glRectiv", "glRects", "glRectsv",
    "glRotated", "glRotatef", "glScaled", "glScalef", "glScissor", "glStencilFunc", "glStencilMask",
    "glStencilOp", "glTexCoord1d", "glTexCoord1dv", "glTexCoord1f", "glTexCoord1fv", "glTexCoord1i",
    "glTexCoord1iv", "glTexCoord1s", "glTexCoord1sv", "glTexCoord2d", "glTexCoord2dv", "glTexCoord2f",
    "glTexCoord2fv", "glTexCoord2i", "glTexCoord2iv", "glTexCoord2s", "glTexCoord2sv", "glTexCoord3d",
    "glTexCoord3dv", "glTexCoord3f", "glTexCoord3fv", "glTexCoord3i", "glTexCoord3iv", "glTexCoord3s",
    "glTexCoord3sv", "glTexCoord4d", "glTexCoord4dv", "glTexCoord4f", "glTexCoord4fv", "glTexCoord4i",
    "glTexCoord4iv", "glTexCoord4s", "glTexCoord4sv", "glTexCoordPointerFloats", "glTexEnvf", "glTexEnvfv",
    "glTexEnvi", "glTexParameterf", "glTexParameterfv", "glTexParameteri", "glTexParameteriv", "glTranslated",
    "glTranslatef", "glVertex2d", "glVertex2dv", "glVertex2f", "glVertex2fv", "glVertex2i", "glVertex2iv",
    "glVertex2s", "glVertex2sv", "glVertex3d", "glVertex3dv", "glVertex3f", "glVertex3fv", "glVertex3i",
    "glVertex3iv", "glVertex3s", "glVertex3sv", "glVertex4d", "glVertex4dv", "glVertex4f", "glVertex4fv",
    "glVertex4i", "glVertex4iv", "glVertex4s", "glVertex4sv", "glVertexPointerFloats", "glViewport",
};
// The array takes its length from its initialiser, so this check ties it to the count declared in
// openGlBinding.h, which the search uses as its upper bound. Adding or removing a name means
// changing that constant too. Only the count is checked, not the order: strcmp puts digits before
// capitals and capitals before small letters, so glColor4usv precedes glColorMask and
// glLightModelfv precedes glLightf.
static_assert(sizeof(BROWSER_FUNCTIONS) / sizeof(BROWSER_FUNCTIONS[0]) == GL_BROWSER_FUNCTION_COUNT,
              "the browser's function list");

// Matches the whole name, case included, and needs a terminated string. It reads only the constant
// table and makes no GL call, so it needs no current context.
int openGlRunsInBrowser(const char *name)
{
    // The candidates are the entries from low up to but not including high; a listed name stays
    // inside that range until it is found.
    size_t low = 0, high = GL_BROWSER_FUNCTION_COUNT;
    while (low < high) {
        // Rounding down keeps middle below high, so the index stays inside the table. For glBegin,
        // at index 1, the probes are 98, 49, 24, 12, 6, 3 and 1.
        size_t middle = (low + high) / 2;
        int order = strcmp(BROWSER_FUNCTIONS[middle], name);
        if (order == 0) {
            return 1;
        }
        // The entry sorts before the name, so it and everything below it drop out. Without the +
        // 1, a range of one entry would never shrink and the loop would not end.
        if (order < 0) {
            low = middle + 1;
        } else {
            // high is exclusive, so middle itself is already ruled out; subtracting one more would
            // skip an unchecked entry and wrap around at 0.
            high = middle;
        }
    }
    // The range is empty: glAccum, which sorts before the first entry, ends with low and high both
    // 0.
    return 0;
}
