// Script functions: window caption, screen area, logical screen and the start-up menu presets;
// registers the tweak variable group too.
#pragma once

#include <duktape.h>

// Registers the window, screen and menu functions and the tweak variable group.
void bindingsUiRegister(duk_context *ctx);
