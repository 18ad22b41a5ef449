#include "system/thread/thread.h"

#include <atomic>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <SDL/SDL_thread.h>

#include "system/debug/debug.h"
#include "system/debug/hooks.h"
#include "system/thread/threadGl.h"

constexpr int STARTED_TEXT_SIZE = 1024;  // bytes of the "Started ... threads" line
constexpr Uint32 POLL_MILLISECONDS = 1;  // an idle worker's and a waiting caller's sleep

// One queued job.
struct AsyncCall {
    ThreadJob function;
    void *data;
    AsyncCall *next;
};

// One worker's job queue.
struct Queue {
    AsyncCall *head = nullptr;
    AsyncCall *tail = nullptr;
    std::atomic<int> running{0};  // 1 while the worker waits for jobs; 0: finish the queue and end
    std::atomic<int> busy{0};     // a job taken off the queue has not returned yet
    std::atomic<int> failed{0};   // the worker ended early; the queue takes no further jobs
    SDL_Thread *sdlThread = nullptr;
    SDL_mutex *mutex = nullptr;  // guards head and tail
    void *glContext = nullptr;   // the worker's context, sharing objects with the main one
};

// The engine's locks, always taken in this order: the global lock (globalMutex, only with workers),
// the registry's lock (memory.cpp), the handle table's lock (handle.cpp). The global lock guards GL
// context switches and uploads, the registry's appends and bulk frees, and the loading counters of the
// player. A queue's mutex guards its job list only and is never held with another lock.
static struct {
    unsigned workerCount = 0;
    Queue *queues = nullptr;  // workerCount queues while they are open
    unsigned nextQueue = 0;   // the queue that received the last job
    SDL_mutex *globalMutex = nullptr;
    SDL_sem *threadSemaphore = nullptr;
    int mainContextLoaded = 0;
    unsigned long mainId = 0;  // the thread that started the workers
} threads;

int loadOpenGlMainContext()
{
    threads.mainContextLoaded = threadGlLoadMainContext();
    return threads.mainContextLoaded;
}

void threadInit(unsigned count)
{
    threads.mainId = threadGetId();
    threads.workerCount = threads.mainContextLoaded ? count : 0;
    if (threads.workerCount > MAX_THREAD_COUNT) {
        debugLog(LOG_ERROR, "%u threads asked for; %u are used", threads.workerCount, MAX_THREAD_COUNT);
        threads.workerCount = MAX_THREAD_COUNT;
    }
    if (threads.workerCount == 0) {
        debugLog(LOG_PLAIN, "No multithreading in use.");
        return;
    }
    debugLog(LOG_PLAIN, "%d threads supported.", (int)threads.workerCount);
    if (!threads.globalMutex) {
        threads.globalMutex = SDL_CreateMutex();
        engineAssert(threads.globalMutex);
    }
    if (!threads.threadSemaphore) {
        threads.threadSemaphore = SDL_CreateSemaphore(threads.workerCount);
        engineAssert(threads.threadSemaphore);
    }
}

// Takes the first job off a queue and marks the queue busy until it returns; null when empty.
static AsyncCall *takeJob(Queue *queue)
{
    SDL_mutexP(queue->mutex);
    AsyncCall *job = queue->head;
    if (job) {
        queue->head = job->next;
        if (!queue->head) {
            queue->tail = nullptr;
        }
        queue->busy = 1;
    }
    SDL_mutexV(queue->mutex);
    return job;
}

// Runs a job taken off a queue and frees it.
static void runJob(Queue *queue, AsyncCall *job)
{
    engineAssert(job->function);
    job->function(job->data);
    free(job);
    queue->busy = 0;
}

// Runs, on the calling thread, the jobs left in the queue of a worker that ended early.
static void runOrphanedJobs(Queue *queue)
{
    while (AsyncCall *job = takeJob(queue)) {
        runJob(queue, job);
    }
}

// A worker: binds its context, runs its queue's jobs until it is told to end and the queue is
// empty, finishes its GL work and gives its context back.
static int threadRun(void *data)
{
    Queue *queue = (Queue *)data;
    engineAssert(queue);
    if (SDL_SemWait(threads.threadSemaphore) != 0) {
        queue->failed = 1;
        return -1;
    }
    threadLockGlobal();
    int current = threadGlMakeCurrent(queue->glContext);
    threadUnlockGlobal();
    if (!current) {
        queue->failed = 1;  // NOTE: the semaphore unit is not given back, as the context never was
        return -1;
    }
    for (;;) {
        if (AsyncCall *job = takeJob(queue)) {
            runJob(queue, job);
        } else if (!queue->running) {
            break;
        } else {
            SDL_Delay(POLL_MILLISECONDS);
        }
    }
    glFinish();
    threadLockGlobal();
    int released = threadGlReleaseCurrent();
    if (released) {
        threadGlDestroyContext(queue->glContext);
        queue->glContext = nullptr;
    }
    threadUnlockGlobal();
    if (!released) {
        return -1;
    }
    SDL_SemPost(threads.threadSemaphore);
    return 0;
}

void threadQueueInit()
{
    if (threads.workerCount == 0 || threads.queues) {
        return;
    }
    threads.nextQueue = 0;
    threads.queues = new Queue[threads.workerCount];
    engineAssert(threads.queues);
    char text[STARTED_TEXT_SIZE];
    int length = snprintf(text, sizeof(text), "Started %d threads: ", (int)threads.workerCount);
    for (unsigned i = 0; i < threads.workerCount; i++) {
        Queue *queue = &threads.queues[i];
        queue->running = 1;
        queue->mutex = SDL_CreateMutex();
        engineAssert(queue->mutex);
        threadLockGlobal();
        queue->glContext = threadGlCreateContext();
        threadUnlockGlobal();
        queue->sdlThread = SDL_CreateThread(threadRun, queue);
        engineAssert(queue->sdlThread);
        if (length >= 0 && length < (int)sizeof(text)) {
            length += snprintf(text + length, sizeof(text) - length, " %X", (unsigned)SDL_GetThreadID(queue->sdlThread));
        }
    }
    debugLog(LOG_PLAIN, "%s", text);
}

// Gives the C library's free memory back to the system: the workers' decoding buffers and GL
// contexts leave megabytes free in their allocator arenas, which the demo would otherwise keep.
static void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void threadQueueDeinit()
{
    if (!threads.queues) {
        return;
    }
    for (unsigned i = 0; i < threads.workerCount; i++) {
        threads.queues[i].running = 0;
    }
    for (unsigned i = 0; i < threads.workerCount; i++) {
        Queue *queue = &threads.queues[i];
        int status = 0;
        SDL_WaitThread(queue->sdlThread, &status);
        if (status == -1) {
            debugLog(LOG_ERROR, "Queue '%d' did not exit successfully!", (int)i);
        }
        runOrphanedJobs(queue);
        if (queue->glContext) {
            threadGlDestroyContext(queue->glContext);
        }
        SDL_DestroyMutex(queue->mutex);
    }
    debugLog(LOG_PLAIN, "Ended %d threads", (int)threads.workerCount);
    delete[] threads.queues;
    threads.queues = nullptr;
    releaseFreeMemory();
}

void threadDeinit()
{
    threadQueueDeinit();
    if (threads.threadSemaphore) {
        SDL_DestroySemaphore(threads.threadSemaphore);
    }
    if (threads.globalMutex) {
        SDL_DestroyMutex(threads.globalMutex);
    }
    threads = {};
}

void threadLockGlobal()
{
    if (threads.globalMutex) {
        SDL_mutexP(threads.globalMutex);
    }
}

void threadUnlockGlobal()
{
    if (threads.globalMutex) {
        SDL_mutexV(threads.globalMutex);
    }
}

// Chooses the queue after the last one in turn, passing over queues whose worker ended early;
// null when every worker did.
static Queue *nextOpenQueue()
{
    for (unsigned tries = 0; tries < threads.workerCount; tries++) {
        threads.nextQueue = threads.nextQueue + 1 < threads.workerCount ? threads.nextQueue + 1 : 0;
        Queue *queue = &threads.queues[threads.nextQueue];
        if (!queue->failed) {
            return queue;
        }
    }
    return nullptr;
}

void threadAsyncCall(ThreadJob job, void *argument)
{
    engineAssert(job);
    Queue *queue = threadIsAsyncActive() ? nextOpenQueue() : nullptr;
    if (!queue) {
        job(argument);
        return;
    }
    AsyncCall *call = (AsyncCall *)malloc(sizeof(AsyncCall));
    engineAssert(call);
    *call = {job, argument, nullptr};
    SDL_mutexP(queue->mutex);
    if (queue->tail) {
        queue->tail->next = call;
    } else {
        queue->head = call;
    }
    queue->tail = call;
    SDL_mutexV(queue->mutex);
}

int threadHasPendingCalls()
{
    if (!threadIsAsyncActive()) {
        return 0;
    }
    for (unsigned i = 0; i < threads.workerCount; i++) {
        Queue *queue = &threads.queues[i];
        SDL_mutexP(queue->mutex);
        int pending = queue->head != nullptr || queue->busy;
        SDL_mutexV(queue->mutex);
        if (pending) {
            return 1;
        }
    }
    return 0;
}

void threadWaitAsyncCalls()
{
    while (threadHasPendingCalls()) {
        for (unsigned i = 0; i < threads.workerCount; i++) {
            if (threads.queues[i].failed) {
                runOrphanedJobs(&threads.queues[i]);
            }
        }
        hookLoadingWait();
        SDL_Delay(POLL_MILLISECONDS);
    }
}

int threadIsAsyncActive()
{
    return threads.workerCount > 0 && threads.queues != nullptr;
}

int threadIsMain()
{
    return threads.mainId == 0 || threadGetId() == threads.mainId;
}

unsigned long threadGetId()
{
    return (unsigned long)SDL_ThreadID();
}

unsigned threadLastQueue()
{
    return threads.nextQueue;
}

