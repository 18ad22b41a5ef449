/*
 * Accepts a script's tweak variable declarations without storing them, so the calling script
 * simply runs on.
 */
#include "system/javascript/bindings/anttweakbar.h"

#include "system/debug/debug.h"
#include "system/javascript/bindings/scriptBinding.h"
#include "system/player/player.h"

// Declares a tweak variable: nothing is kept; tool mode says so in the log.
static void addTwVariable(const char *scene, const char *variable, const char *type, const char *definition)
{
    // Outside tool mode the call has no effect at all, not even a log line.
    if (isToolMode()) {
        debugLog(LOG_PLAIN,
                 "Tweak variable adding not supported! scene:'%s', variable:'%s', type:'%s', definition:'%s'", scene,
                 variable, type, definition);
    }
}

// The four String kinds stand for scene, variable, type and definition, in the order of the
// parameters.
static const JsFunction TWEAK_FUNCTIONS[] = {
    jsFunction<addTwVariable, String, String, String, String>("addTwVariable", "scene, variable, type, definition",
        nullptr,
        "Declares a tweak variable; the engine keeps nothing (tool mode logs that tweak variables are not supported)."),
};

void bindingsAntTweakBarRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, TWEAK_FUNCTIONS);
}
