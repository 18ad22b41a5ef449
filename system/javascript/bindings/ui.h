// Script functions: window caption, screen area, logical screen, the start-up menu presets, and the
// keyboard and mouse held in tool mode.
#pragma once

#include <duktape.h>

// Registers the window, screen and menu functions.
void bindingsUiRegister(duk_context *ctx);
// Registers the keyboard and mouse functions.
void bindingsInputRegister(duk_context *ctx);
