// Script functions: window caption, screen area and logical screen.
#pragma once

#include <duktape.h>

// Registers the window and screen functions.
void bindingsUiRegister(duk_context *ctx);
