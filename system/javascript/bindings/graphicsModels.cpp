// Script functions of 3DS models: loading a model and replacing the textures of its materials.
#include "system/debug/debug.h"
#include "system/graphics/object/object3d.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/javascript.h"
#include "system/javascript/jsArguments.h"

// Loads a model; the script gets null when the file is refused (the load has logged why).
static duk_ret_t duk_loadObject(duk_context *ctx)
{
    const char *name = jsRequireString(ctx, 0, __func__);
    Object3d *object = loadObject(name);
    if (!object) {
        duk_push_null(ctx);
        return 1;
    }
    duk_push_object(ctx);
    jsPutHandle(ctx, object->handle);
    duk_push_string(ctx, name);
    duk_put_prop_string(ctx, -2, "filename");
    return 1;
}

static duk_ret_t duk_replaceObjectTexture(duk_context *ctx)
{
    Object3d *object = jsCheckObject<Object3d>(ctx, 0, HANDLE_KIND_OBJECT, __func__);
    const char *oldName = jsGetString(ctx, 1), *newName = jsGetString(ctx, 2);
    int count = 0;
    if (object && !oldName) {
        jsRefuseArgument(ctx, 1, __func__, "a texture name");
    } else if (object && !newName) {
        jsRefuseArgument(ctx, 2, __func__, "a texture name");
    } else if (object) {
        count = replaceObjectTexture(object, oldName, newName);
    }
    duk_push_int(ctx, count);
    return 1;
}

static const JsFunction MODEL_FUNCTIONS[] = {
    {"loadObject", duk_loadObject, 1},
    {"replaceObjectTexture", duk_replaceObjectTexture, 3},
};

void bindingsModelsRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, MODEL_FUNCTIONS);
}
