// The script host: one JavaScript heap, the engine's script functions, the script contract.
#pragma once

#include <cstddef>

#include <duktape.h>

#include "system/javascript/jsArguments.h"

// One script-visible function: its global name, C function and argument count (DUK_VARARGS: all).
struct JsFunction {
    const char *name;
    duk_c_function function;
    duk_idx_t argumentCount;
    int keepsTextureState = 0;  // 1: draws textures or changes no GL state, so drawTexture's state may stay
};

// Starts the interpreter, registers the script functions and runs the settings; -1 without a heap.
int jsInit();
// Destroys the interpreter.
void jsDeinit();
// Returns the interpreter's context, or null before jsInit.
duk_context *jsGetContext();
// Evaluates a data file as global code; errors are reported.
void jsEvalFile(const char *path);
// Evaluates code as global code; errors are reported.
void jsEvalString(const char *code);
// Calls className.methodName(argument) as a plain function; errors are reported.
void jsCallClassMethod(const char *className, const char *methodName, const char *argument);
// Runs the garbage collector twice.
void jsCollectGarbage();
// Evaluates the script library, the settings and the player's declarations.
void jsRunPlayerScripts();
// Returns the script name of the binding running in ctx.
const char *jsCurrentFunctionName(duk_context *ctx);
// Registers a table of functions as properties of the object on top of the stack; each call
// goes through the host, which first settles the GL state that drawTexture left when needed.
void jsRegisterFunctions(duk_context *ctx, const JsFunction *functions, size_t count);
// Registers a whole table of functions (its size taken from the array).
template <size_t N>
void jsRegisterFunctions(duk_context *ctx, const JsFunction (&functions)[N])
{
    jsRegisterFunctions(ctx, functions, N);
}
// Returns 1 once a script error has been reported in this run.
int jsHasReportedError();
