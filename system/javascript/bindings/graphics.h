// Script functions: objects, camera, frame buffers, images and textures.
#pragma once

#include <duktape.h>

#include "system/javascript/bindings/scriptBinding.h"

struct Fbo;
struct Object3d;
struct Texture;

// Registers the graphics group.
void bindingsGraphicsRegister(duk_context *ctx);
// Registers the bitmap text functions (part of the graphics group).
void bindingsTextRegister(duk_context *ctx);
// Registers the 3DS model functions (part of the graphics group).
void bindingsModelsRegister(duk_context *ctx);
// Registers the spline and particle functions (part of the graphics group).
void bindingsParticlesRegister(duk_context *ctx);
// Registers the batch drawing functions (part of the graphics group).
void bindingsBatchRegister(duk_context *ctx);

// A 3D object as a script gets it: {ptr, filename} and, for basic shapes, objectTypeString.
struct ScriptObject3d {
    Object3d *object;        // null: none
    const char *filename;    // null: the object's name
    const char *typeString;  // null: the basic shape's type, if any
    bool noneIsNull;         // none is null (else undefined)
};
// Pushes a 3D object as scripts see it.
void jsPushResult(duk_context *ctx, const ScriptObject3d &object);
