// Sanitizer settings built into the sanitized binaries, so that every run of the
// engine or a test (also one started by another test) checks the same way.

#include <dlfcn.h>

// Keeps the software GL driver loaded until exit. The window system unloads it when the
// display closes, and blocks it leaked on the way would then be reported with stacks
// that no longer name it, out of reach of the suppressions below.
__attribute__((constructor)) static void keepGlDriverLoaded()
{
    const char *const DRIVERS[] = {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"};
    for (const char *driver : DRIVERS) {
        if (dlopen(driver, RTLD_LAZY | RTLD_NODELETE)) {
            return;
        }
    }
}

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

// Quiet about the suppressions below when they were used.
const char *__lsan_default_options()
{
    return "print_suppressions=0";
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
           "leak:libLLVM\n"
           "leak:libSDL-1.2.so\n"
           "leak:libSDL_mixer-1.2.so\n"
           "leak:libasound.so\n"
           "leak:libpulse\n"
           "leak:libdbus\n";
}
}
