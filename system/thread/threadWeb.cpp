// The browser: one GL context, on the page's main thread, and no threads to start; loads run on
// the main thread as the jobs come, and the music's analysis runs there too.
#include "system/thread/threadGl.h"

#include "system/debug/debug.h"

int threadGlCanStartThreads()
{
    return 0;
}

int threadGlLoadMainContext()
{
    debugLog(LOG_PLAIN, "The browser has no worker GL contexts: loads run on the main thread.");
    return 0;
}

void *threadGlCreateContext()
{
    return nullptr;
}

int threadGlMakeCurrent(void *)
{
    return 0;
}

int threadGlReleaseCurrent()
{
    return 0;
}

void threadGlDestroyContext(void *)
{
}
