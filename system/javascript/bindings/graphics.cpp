#include "system/javascript/bindings/graphics.h"

void bindingsGraphicsRegister(duk_context *) {}
