// Script code evaluated by tests, its result read back as text.
#pragma once

#include <duktape.h>

#include <string>

// Evaluates code in ctx; its result as text, or "error: " and the error when it threw.
std::string scriptEval(duk_context *ctx, const std::string &code);
