// Entry-point lookup through WGL; the Linux build has its own file for GLX. The Windows
// GL library exports only OpenGL 1.1, so the multitexture calls are bound here as well.
#include "system/extensions/gl/extensions.h"

#include <windows.h>

#include "system/debug/debug.h"

// Stand-ins for a driver without multitexturing: the first texture unit is the only one.
static void APIENTRY noActiveTexture(GLenum)
{
}

static void APIENTRY noMultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t)
{
    if (unit == GL_TEXTURE0) {
        glTexCoord2f(s, t);
    }
}

// NOTE: the start-up menu draws before the entry points are bound (its state changes select the
// first unit): until then the stand-ins answer, never a null pointer.
PFNGLACTIVETEXTUREPROC glActiveTexture = noActiveTexture;
PFNGLCLIENTACTIVETEXTUREPROC glClientActiveTexture = noActiveTexture;
PFNGLMULTITEXCOORD2FPROC glMultiTexCoord2f = noMultiTexCoord2f;

void *openGlGetProcAddress(const char *name)
{
    PROC address = wglGetProcAddress(name);
    // NOTE: some drivers answer 1, 2, 3 or -1 instead of null for a name they lack.
    if ((intptr_t)address >= -1 && (intptr_t)address <= 3) {
        return nullptr;
    }
    return (void *)address;
}

// Looks the multitexture entry point up under its core name, then under its ARB name.
static void *multitextureEntryPoint(const char *core, const char *arb)
{
    void *address = openGlGetProcAddress(core);
    return address ? address : openGlGetProcAddress(arb);
}

void openGlBindPlatformEntryPoints()
{
    void *active = multitextureEntryPoint("glActiveTexture", "glActiveTextureARB");
    void *clientActive = multitextureEntryPoint("glClientActiveTexture", "glClientActiveTextureARB");
    void *texCoord = multitextureEntryPoint("glMultiTexCoord2f", "glMultiTexCoord2fARB");
    if (!active || !clientActive || !texCoord) {
        debugLog(LOG_ERROR, "Could not bind the multitexture functions: only the first texture unit is used!");
        glActiveTexture = noActiveTexture;
        glClientActiveTexture = noActiveTexture;
        glMultiTexCoord2f = noMultiTexCoord2f;
        return;
    }
    glActiveTexture = (PFNGLACTIVETEXTUREPROC)active;
    glClientActiveTexture = (PFNGLCLIENTACTIVETEXTUREPROC)clientActive;
    glMultiTexCoord2f = (PFNGLMULTITEXCOORD2FPROC)texCoord;
}

const char *openGlPlatformExtensions(const char *listed)
{
    return listed;
}

int openGlIsWebGl()
{
    return 0;
}
