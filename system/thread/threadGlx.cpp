/*
 * Records the display, visual, drawable and context that are current on the calling thread, then
 * makes contexts sharing objects with the recorded one. The record is a single static struct that
 * the create, make-current, release and destroy calls read, so threadGlLoadMainContext has to
 * succeed before them. Contexts travel as void pointers, which keeps GLX types out of the callers.
 */
#include "system/thread/threadGl.h"

#include <GL/glx.h>

#include "system/debug/debug.h"

static struct {
    Display *display = nullptr;
    XVisualInfo *visual = nullptr;
    GLXDrawable drawable = 0;
    GLXContext context = nullptr;
} mainContext;

int threadGlCanStartThreads()
{
    return 1;
}

int threadGlLoadMainContext()
{
    mainContext.display = glXGetCurrentDisplay();
    if (!mainContext.display) {
        debugLog(LOG_ERROR, "Could not get display!");
        return 0;
    }
    int attributes[] = {GLX_RGBA, None};
    // The visual is allocated by glXChooseVisual and owned here, so a repeated load frees the
    // earlier one first; the first load finds null.
    if (mainContext.visual) {
        XFree(mainContext.visual);
    }
    mainContext.visual = glXChooseVisual(mainContext.display, DefaultScreen(mainContext.display), attributes);
    if (!mainContext.visual) {
        debugLog(LOG_ERROR, "Could not get visual info!");
        return 0;
    }
    mainContext.drawable = glXGetCurrentDrawable();
    if (!mainContext.drawable) {
        debugLog(LOG_ERROR, "Could not get drawable!");
        return 0;
    }
    mainContext.context = glXGetCurrentContext();
    if (!mainContext.context) {
        debugLog(LOG_ERROR, "Could not get context!");
        return 0;
    }
    return 1;
}

void *threadGlCreateContext()
{
    // The third argument names the context to share objects with; a null result is logged and
    // still returned, and threadGlMakeCurrent refuses it.
    GLXContext context = glXCreateContext(mainContext.display, mainContext.visual, mainContext.context, True);
    if (!context) {
        debugLog(LOG_ERROR, "Could not create temporary context!");
    }
    return context;
}

int threadGlMakeCurrent(void *context)
{
    if (!context || !glXMakeCurrent(mainContext.display, mainContext.drawable, (GLXContext)context)) {
        debugLog(LOG_ERROR, "Could not make temporary context current!");
        return 0;
    }
    return 1;
}

int threadGlReleaseCurrent()
{
    if (!glXMakeCurrent(mainContext.display, None, nullptr)) {
        debugLog(LOG_ERROR, "Could not make main context current!");
        return 0;
    }
    return 1;
}

void threadGlDestroyContext(void *context)
{
    if (context) {
        glXDestroyContext(mainContext.display, (GLXContext)context);
    }
}
