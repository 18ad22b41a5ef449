// Sanitizer settings built into the sanitized binaries, so that every run of the
// engine or a test (also one started by another test) checks the same way.

#include <dlfcn.h>

extern "C" {

// Stop at the first undefined behaviour, with a stack trace.
const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Report leaks at exit.
const char *__asan_default_options()
{
    return "detect_leaks=1";
}

// Quiet about the suppressions below when they were used. Thread-local storage is not
// scanned: the GL driver leaves dynamic TLS entries behind that crash the leak checker's
// scan at exit, and none of our code keeps heap blocks in thread-local variables.
const char *__lsan_default_options()
{
    return "print_suppressions=0:use_tls=0";
}

// Leaks inside the system's X11, GL driver, audio, SDL and FFmpeg's network libraries (a start-up
// allocation of libsrt, which libavformat loads); never our code.
const char *__lsan_default_suppressions()
{
    return "leak:libX11.so\n"
           "leak:libxcb.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libGL.so\n"
           "leak:libglapi.so\n"
           "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libLLVM\n"
           "leak:libSDL-1.2.so\n"
           "leak:libSDL_mixer-1.2.so\n"
           "leak:libasound.so\n"
           "leak:libpulse\n"
           "leak:libdbus\n"
           "leak:libglib-2.0.so\n"
           "leak:ld-linux-x86-64.so\n"
           "leak:_dlerror_run\n"
           "leak:libsrt\n";
}

// Races inside the system's GL driver, X11, SDL and audio libraries (their own threads, which
// are not instrumented); never our code.
// NOTE: an entry matches a report when any frame of its stacks is in that library. Every worker
// thread starts inside SDL and the engine's global lock is taken inside SDL_mutexP, so SDL has no
// race, mutex or deadlock entry: one would hide every race on a worker thread and every lock-order
// report of the global lock (tests/gl/thread/lockOrderTest.cpp shows one is reported). A report
// from SDL's own code would get an entry naming its SDL function, never the whole library.
const char *__tsan_default_suppressions()
{
    return "race:libGL\n"
           "race:libglapi\n"
           "race:swrast_dri\n"
           "race:libLLVM\n"
           "race:libX\n"
           "race:libxcb\n"
           "race:libasound\n"
           "race:libpulse\n"
           "mutex:libGL\n"
           "mutex:libglapi\n"
           "mutex:swrast_dri\n"
           "mutex:libLLVM\n"
           "mutex:libX\n"
           "mutex:libxcb\n"
           "mutex:libasound\n"
           "mutex:libpulse\n"
           "deadlock:libGL\n"
           "deadlock:libglapi\n"
           "deadlock:swrast_dri\n"
           "deadlock:libLLVM\n"
           "deadlock:libX\n"
           "deadlock:libxcb\n"
           "deadlock:libasound\n"
           "deadlock:libpulse\n"
           "thread:libGL\n"
           "thread:libglapi\n"
           "thread:swrast_dri\n"
           "thread:libLLVM\n"
           "thread:libX\n"
           "thread:libxcb\n"
           "thread:libSDL\n"
           "thread:libasound\n"
           "thread:libpulse\n";
}

// Stop at the first race, with both stacks.
const char *__tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}
}

// The software GL driver is unloaded when the display closes, and its leaks then show
// without a module name that the suppressions above could match; keep it loaded.
__attribute__((constructor)) static void keepGlDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
