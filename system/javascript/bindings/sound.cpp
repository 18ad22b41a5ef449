#include "system/javascript/bindings/sound.h"

#include "scene_globals.h"
#include "system/javascript/javascript.h"

static duk_ret_t duk_setPlaylistMusic(duk_context *ctx)
{
    setPlaylistMusic(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_setPlaylistLength(duk_context *ctx)
{
    setPlaylistLength(jsRequireString(ctx, 0, __func__));
    return 0;
}

static const JsFunction SOUND_FUNCTIONS[] = {
    {"setPlaylistMusic", duk_setPlaylistMusic, 1},
    {"setPlaylistLength", duk_setPlaylistLength, 1},
};

void bindingsSoundRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, SOUND_FUNCTIONS);
}

void bindingsSyncRegister(duk_context *) {}
