// Worker queues with shared GL contexts for loading while the player initialises.
#pragma once

typedef void (*ThreadJob)(void *argument);

// Records the main thread's GL context.
void loadOpenGlMainContext();
// Creates the thread primitives for count workers (0: none).
void threadInit(unsigned count);
// Starts the workers and their queues.
void threadQueueInit();
// Stops the workers.
void threadQueueDeinit();
// Releases the thread primitives.
void threadDeinit();
// Takes the global mutex when workers exist.
void threadGlobalMutexLock();
// Releases the global mutex when workers exist.
void threadGlobalMutexUnlock();
// Queues a job for a worker; without workers it runs at once on the calling thread.
void threadAsyncCall(ThreadJob job, void *argument);
// Returns 1 while worker threads are running.
int threadWorkersActive();
// Waits until every queued job has finished.
void threadWaitAsyncCalls();
