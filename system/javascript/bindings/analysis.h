// Script functions: the music's analysis at the current demo time.
#pragma once

#include <duktape.h>

// Registers the music analysis group.
void bindingsAnalysisRegister(duk_context *ctx);
