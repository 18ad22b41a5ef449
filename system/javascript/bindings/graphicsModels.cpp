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
    Object3d *object = jsCheckObject<Object3d>(ctx, 0, KIND_OBJECT, __func__);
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
    {"loadObject", duk_loadObject, 1, 0,
     "path: string (a .3ds file under data/)",
     "object {ptr, filename}, or null when the file is refused",
     "Loads a 3DS model (the object of that name when it is loaded already).",
     "A non-string path raises a script error (the caption shows JS ERROR). A missing, corrupt or oversized file logs why and returns null."},
    {"replaceObjectTexture", duk_replaceObjectTexture, 3, 0,
     "object: ptr of a 3D object, oldName: string, newName: string",
     "integer: how many material maps changed",
     "Gives the model's material maps that use texture oldName the texture newName.",
     "A missing, released or wrong kind of 3D object at argument 1 logs one refusal line and the call is ignored. A non-string name is refused the same way; the result is then 0."},
};

void bindingsModelsRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, MODEL_FUNCTIONS);
}
