// Script functions: objects, camera, frame buffers, images and textures.
#pragma once

#include <duktape.h>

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

struct Texture;
// Pushes a texture as scripts see it ({ptr, name, w, h, x, y, z, id, perspective3d}); an empty object for null.
void bindingsPushTexture(duk_context *ctx, const Texture *texture);
