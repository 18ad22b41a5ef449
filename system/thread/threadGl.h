// The platform's threads and GL contexts for worker threads (GLX here): the main context is recorded once,
// and each worker gets a context that shares objects with it.
#pragma once

// Returns 1 when the platform starts threads at all (the browser's page does not).
int threadGlCanStartThreads();
// Records the main thread's current display, visual, drawable and context; 1 on success.
int threadGlLoadMainContext();
// Creates a context sharing objects with the main one; null after logging a failure.
void *threadGlCreateContext();
// Makes context current on the calling thread with the main drawable; 1 on success.
int threadGlMakeCurrent(void *context);
// Releases the calling thread's context; 1 on success.
int threadGlReleaseCurrent();
// Destroys a context made by threadGlCreateContext.
void threadGlDestroyContext(void *context);
