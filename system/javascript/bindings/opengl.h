// Script functions: shader programs and uniforms; the OpenGL 1.1 functions and constants.
#pragma once

#include <duktape.h>

// Registers the shader program and uniform functions on the object on top of the stack.
void bindingsShaderRegister(duk_context *ctx);
// Registers the OpenGL 1.1 functions and constants on the global object (whatever is on top of the stack).
void bindingsOpenGlRegister(duk_context *ctx);
// With 1, bindingsOpenGlRegister registers the functions the browser cannot run as refusals that
// log one line naming the function the first time (the browser build starts with 1, the desktop
// with 0); also forgets which refusals were logged.
void bindingsOpenGlBrowserFunctionsOnly(int on);
