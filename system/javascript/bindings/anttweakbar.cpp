#include "system/javascript/bindings/anttweakbar.h"

#include "system/debug/debug.h"
#include "system/javascript/javascript.h"
#include "system/javascript/jsArguments.h"
#include "system/player/player.h"

constexpr int TW_ARGUMENT_COUNT = 4;  // scene, variable, type, definition

// Declares a tweak variable: nothing is kept; tool mode says so in the log.
static duk_ret_t duk_addTwVariable(duk_context *ctx)
{
    const char *text[TW_ARGUMENT_COUNT];
    for (int i = 0; i < TW_ARGUMENT_COUNT; i++) {
        text[i] = jsGetString(ctx, i);
        if (!text[i]) {
            jsRefuseArgument(ctx, i, __func__, "a string");
            return 0;
        }
    }
    if (isToolMode()) {
        debugLog(LOG_PLAIN,
                 "Tweak variable adding not supported! scene:'%s', variable:'%s', type:'%s', definition:'%s'",
                 text[0], text[1], text[2], text[3]);
    }
    return 0;
}

static const JsFunction TWEAK_FUNCTIONS[] = {
    {"addTwVariable", duk_addTwVariable, TW_ARGUMENT_COUNT, 0,
     "scene: string, variable: string, type: string, definition: string",
     "nothing",
     "Declares a tweak variable; the engine keeps nothing (tool mode logs that tweak variables are not supported).",
     "An argument that is not a string logs one refusal line and the call is ignored."},
};

void bindingsAntTweakBarRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, TWEAK_FUNCTIONS);
}
