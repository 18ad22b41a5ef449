#include "system/javascript/bindings/opengl.h"

void bindingsShaderRegister(duk_context *) {}

void bindingsOpenGlRegister(duk_context *) {}
