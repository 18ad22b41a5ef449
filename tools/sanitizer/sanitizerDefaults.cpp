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

// Leaks inside the system's X11, GL driver, audio and SDL libraries; never our code.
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
           "leak:_dlerror_run\n";
}
}

// The software GL driver is unloaded when the display closes, and its leaks then show
// without a module name that the suppressions above could match; keep it loaded.
__attribute__((constructor)) static void keepGlDriverLoaded()
{
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
}
