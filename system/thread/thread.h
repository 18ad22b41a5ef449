// Worker queues with GL contexts that share objects with the main one, for loading while the
// player initialises; without workers every job runs at once on the calling thread.
#pragma once

typedef void (*ThreadJob)(void *argument);

constexpr unsigned MAX_THREAD_COUNT = 64;  // workers the command line may ask for

// Records the main thread's GL context; 1 when workers can share it.
int loadOpenGlMainContext();
// Uses count workers (0 when the main context is not recorded) and creates the global lock.
void threadInit(unsigned count);
// Starts one worker with its queue and GL context per thread.
void threadQueueInit();
// Lets the workers finish their queued jobs and stops them; later jobs run at once.
void threadQueueDeinit();
// Releases the global lock and the semaphore.
void threadDeinit();
// Takes the global lock that guards GL context switches, uploads, the registry and the loading counter;
// the first in the lock order global, registry, handle: never taken while those two are held.
void threadLockGlobal();
// Releases the global lock.
void threadUnlockGlobal();
// Queues a job for the next worker in turn; without open queues it runs at once.
void threadAsyncCall(ThreadJob job, void *argument);
// Waits until every queued job has returned, drawing the loading bar meanwhile.
void threadWaitAsyncCalls();
// Returns 1 while a queue holds a job or a job taken from one has not returned.
int threadHasPendingCalls();
// Returns 1 while workers exist and their queues are open.
int threadIsAsyncActive();
// Returns 1 on the thread that started the workers (any thread before they were started).
int threadIsMain();
// Returns the calling thread's id, as log lines print it.
unsigned long threadGetId();
// Returns the queue that received the last job (tests follow the rotation with it).
unsigned threadLastQueue();
