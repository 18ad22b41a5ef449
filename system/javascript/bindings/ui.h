// Script functions: window caption, screen area, logical screen and the start-up menu presets.
#pragma once

#include <duktape.h>

// Registers the window, screen and menu functions.
void bindingsUiRegister(duk_context *ctx);
