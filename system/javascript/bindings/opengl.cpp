#include "system/javascript/bindings/opengl.h"

void bindingsOpenGlRegister(duk_context *) {}
