// Script functions of 3DS models: loading a model and replacing the textures of its materials.
#include "system/graphics/object/object3dDraw.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/bindings/scriptKinds.h"

// Loads a model; the script gets null when the file is refused (the load has logged why).
static ScriptObject3d loadModel(const char *name)
{
    return {loadObject(name), name, nullptr, true};
}

static const JsFunction MODEL_FUNCTIONS[] = {
    jsFunction<loadModel, String>("loadObject", "path (a .3ds file under data/)",
        "object {ptr, filename}, or null when the file is refused",
        "Loads a 3DS model (the object of that name when it is loaded already).",
        "A missing, corrupt or oversized file logs why and returns null."),
    jsFunction<replaceObjectTexture, ScriptObject<Object3d>, String, String>("replaceObjectTexture",
        "object, oldName, newName", "integer: how many material maps changed",
        "Gives the model's material maps that use texture oldName the texture newName."),
};

void bindingsModelsRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, MODEL_FUNCTIONS);
}
