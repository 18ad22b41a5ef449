// Script functions: shader programs and uniforms; the OpenGL 1.1 functions and constants.
#pragma once

#include <duktape.h>

// Registers the shader program and uniform functions on the object on top of the stack.
void bindingsShaderRegister(duk_context *ctx);
// Registers the OpenGL 1.1 functions and constants on the global object (whatever is on top of the stack).
void bindingsOpenGlRegister(duk_context *ctx);
