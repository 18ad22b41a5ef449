// The worker threads' GL contexts through WGL; the Linux build has its own file for GLX.
#include "system/thread/threadGl.h"

#include <windows.h>

#include "system/debug/debug.h"

// Both handles are borrowed from the thread that ran threadGlLoadMainContext; nothing here
// releases them.
static struct {
    HDC deviceContext = nullptr;
    HGLRC context = nullptr;
} mainContext;

int threadGlCanStartThreads()
{
    return 1;
}

int threadGlLoadMainContext()
{
    mainContext.deviceContext = wglGetCurrentDC();
    if (!mainContext.deviceContext) {
        debugLog(LOG_ERROR, "Could not get current DC!");
        return 0;
    }
    mainContext.context = wglGetCurrentContext();
    if (!mainContext.context) {
        debugLog(LOG_ERROR, "Could not get current context!");
        return 0;
    }
    return 1;
}

void *threadGlCreateContext()
{
    HGLRC context = wglCreateContext(mainContext.deviceContext);
    if (!context) {
        debugLog(LOG_ERROR, "Could not create temporary context!");
        return nullptr;
    }
    // Unlike glXCreateContext, wglCreateContext takes no context to share with, so sharing is a
    // second step, done while the new context still has no objects of its own.
    if (!wglShareLists(mainContext.context, context)) {
        // NOTE: a context that shares nothing would make textures the main thread never sees.
        debugLog(LOG_ERROR, "Could not share lists!");
        // The caller gets null and could not delete the context itself, so it goes here.
        wglDeleteContext(context);
        return nullptr;
    }
    return context;
}

int threadGlMakeCurrent(void *context)
{
    // The null test matters: wglMakeCurrent with a null context releases the current one and can
    // report success, so a failed create would pass for a usable context.
    if (!context || !wglMakeCurrent(mainContext.deviceContext, (HGLRC)context)) {
        debugLog(LOG_ERROR, "Could not make context current!");
        return 0;
    }
    return 1;
}

int threadGlReleaseCurrent()
{
    if (!wglMakeCurrent(nullptr, nullptr)) {
        debugLog(LOG_ERROR, "Could not make context current!");
        return 0;
    }
    return 1;
}

void threadGlDestroyContext(void *context)
{
    if (context) {
        wglDeleteContext((HGLRC)context);
    }
}
