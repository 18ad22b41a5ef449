// Entry-point lookup through GLX; the Windows build has its own file for WGL.
#include "system/extensions/gl/extensions.h"

#include <GL/glx.h>

void *openGlGetProcAddress(const char *name)
{
    return (void *)glXGetProcAddress((const GLubyte *)name);
}

void openGlBindPlatformEntryPoints()
{
    // NOTE: the Linux GL library exports the multitexture calls itself.
}

const char *openGlPlatformExtensions(const char *listed)
{
    return listed;
}

int openGlIsWebGl()
{
    return 0;
}
