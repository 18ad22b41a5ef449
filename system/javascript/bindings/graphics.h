// Script functions: objects, camera, frame buffers, images and textures.
#pragma once

#include <duktape.h>

// Registers the graphics group.
void bindingsGraphicsRegister(duk_context *ctx);
