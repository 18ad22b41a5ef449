#include "system/thread/thread.h"

// NOTE: without worker threads every job runs at once on the main thread and no lock is needed.
void loadOpenGlMainContext() {}

void threadInit(unsigned) {}

void threadQueueInit() {}

void threadQueueDeinit() {}

void threadDeinit() {}

void threadGlobalMutexLock() {}

void threadGlobalMutexUnlock() {}

void threadAsyncCall(ThreadJob job, void *argument)
{
    job(argument);
}

int threadWorkersActive()
{
    return 0;
}

void threadWaitAsyncCalls() {}
