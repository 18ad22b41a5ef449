#include "system/graphics/fbo.h"

#include <cstdlib>

#include "system/debug/debug.h"

void fboDeinit(Fbo *fbo)
{
    if (!fbo || fbo->released) {
        return;
    }
    debugLog(LOG_PLAIN, "Deinitializing FBO '%s'", fbo->name ? fbo->name : "");
    free(fbo->name);
    fbo->name = nullptr;
    fbo->released = 1;
}
