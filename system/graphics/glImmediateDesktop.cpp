// The immediate-mode layer's sink on Linux and Windows: the driver's own current attributes.
#include "system/graphics/glImmediate.h"

#include <GL/glext.h>

#include "system/extensions/gl/extensions.h"

// Sets the driver's current colour.
static void desktopColor(const GLfloat *rgba) { glColor4fv(rgba); }
// Sets the driver's current normal.
static void desktopNormal(const GLfloat *xyz) { glNormal3fv(xyz); }
// Sets the driver's current texture coordinates of a unit.
static void desktopTexCoord(unsigned unit, const GLfloat *strq)
{
    if (unit == 0) {
        glTexCoord4fv(strq);
    } else {
#ifdef _WIN32
        // NOTE: the Windows build loads the two-coordinate form only; r and q are 0 and 1 there.
        glMultiTexCoord2f(GL_TEXTURE0 + unit, strq[0], strq[1]);
#else
        glMultiTexCoord4fv(GL_TEXTURE0 + unit, strq);
#endif
    }
}

const GlImmediateSink *glImmediatePlatformSink()
{
    static const GlImmediateSink DESKTOP_SINK = {desktopColor, desktopNormal, desktopTexCoord};
    return &DESKTOP_SINK;
}

int glImmediatePlatformWideLines()
{
    return 0;  // the driver draws wide lines itself
}
