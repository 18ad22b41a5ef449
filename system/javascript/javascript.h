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
// Registers a table of functions as properties of the object on top of the stack.
void jsRegisterFunctions(duk_context *ctx, const JsFunction *functions, size_t count);
// Registers a whole table of functions (its size taken from the array).
template <size_t N>
void jsRegisterFunctions(duk_context *ctx, const JsFunction (&functions)[N])
{
    jsRegisterFunctions(ctx, functions, N);
}
// Returns 1 once a script error has been reported in this run.
int jsHasReportedError();
