// Script function: tweak variable declarations, which the engine accepts but does not keep.
#pragma once

#include <duktape.h>

// Registers addTwVariable.
void bindingsAntTweakBarRegister(duk_context *ctx);
