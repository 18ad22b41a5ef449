// The script host: one JavaScript heap, the engine's script functions, the script contract.
#pragma once

#include <cstddef>
#include <string>

#include <duktape.h>

#include "system/javascript/jsArguments.h"

// One kind of script argument, as the script reference and the tests see it. "{at}" in refused
// stands for the arguments of the kind ("argument 2", "arguments 2 to 4"); "{min}" and "{max}"
// for the kind's range.
struct JsKind {
    const char *text;         // what a script passes: "number", "ptr of a texture (imageLoadImage)"
    const char *refused;      // what is refused: "a value at {at} that is missing, not a number or not finite"
    unsigned width;           // script arguments it takes (a vector 3, a colour 4; 0: all that are left)
    unsigned objectKind;      // KIND_* of an engine object, KIND_GENERAL for other kinds
    bool optional;            // null or missing is accepted
    long long minimum, maximum;  // the range of an integer kind
    const char *example;      // a script value the kind accepts ("1", "'name'"); null: the minimum, or a live object
};

// One script-visible function: its global name, C function and argument count (DUK_VARARGS: all),
// with the lines of its entry in the script reference (docs/script-api.md, tools/scriptdoc).
// Functions declared by their signature (scriptBinding.h) carry their argument kinds: their
// arguments and wrong-argument texts are derived from the kinds (jsReferenceArguments …).
struct JsFunction {
    const char *name;
    duk_c_function function;
    duk_idx_t argumentCount;
    const char *arguments = nullptr;        // each argument with its kind: "name: string, x: number"
                                            // (with kinds: only the names, and notes, ", " apart)
    const char *result = nullptr;           // what the call returns ("nothing" when it returns nothing)
    const char *summary = nullptr;          // one line on what the call does
    const char *onWrongArgument = nullptr;  // what the call does with a missing or wrong argument
    const JsKind *const *kinds = nullptr;   // the argument kinds, in order, of a function declared by signature
    unsigned kindCount = 0;
    const char *resultWhenRefused = nullptr;  // what a refused call returns ("0", "undefined"), or null
};

// One group of script functions, in the order the host registers the groups.
struct JsFunctionGroup {
    const char *title;
    void (*registerGroup)(duk_context *ctx);  // registers on the object on top of the stack
};
// Takes the groups of script functions that jsInit registers, in their order (the script functions'
// layer gives them at start-up: bindingsFunctionGroups); groups must outlive the host.
void jsSetFunctionGroups(const JsFunctionGroup *groups, size_t count);
// The groups of script functions in their registration order; *count receives their number.
const JsFunctionGroup *jsFunctionGroups(size_t *count);
// Registers every group on the global object, as jsInit does (for tools that list the functions).
void jsRegisterAllGroups(duk_context *ctx);
// Returns the table entry that the C function at index runs when jsRegisterFunctions made it
// (check the entry's name: other C functions may carry a number too); null for other values.
const JsFunction *jsFunctionAt(duk_context *ctx, duk_idx_t index);

// Starts the interpreter, registers the script functions and runs the settings; -1 without a heap.
int jsInit();
// Destroys the interpreter.
void jsDeinit();
// Returns the interpreter's context, or null before jsInit.
duk_context *jsGetContext();
// Evaluates a data file as global code; errors are reported. 0, or -1 after an error.
int jsEvalFile(const char *path);
// Evaluates code as global code; errors are reported. 0, or -1 after an error.
int jsEvalString(const char *code);
// Reads a resolved script file into a heap text the caller frees ("" for an empty file, null when unreadable).
char *jsReadScript(const char *resolved, unsigned *length);
// Evaluates a script's text (null: unreadable) as global code compiled under fileName, so that errors
// name the file's lines; errors are reported. 0, or -1 after an error.
int jsEvalSource(const char *source, unsigned length, const char *fileName);
// Calls className.methodName(argument) as a plain function; errors are reported. 0, or -1 after an error.
int jsCallClassMethod(const char *className, const char *methodName, const char *argument);
// Returns the error value at index as "file:line: Name: message" followed by the script frames of its
// stack, one "    at function (file:line)" line each (the interpreter's and engine's own frames left out).
std::string jsErrorText(duk_context *ctx, duk_idx_t index);
// An error's message alone ("ReferenceError: identifier 'x' undefined").
std::string jsErrorMessage(duk_context *ctx, duk_idx_t index);
// Where an error was thrown ("data/x.js:3") and the script frames of its stack; empty when unknown.
std::string jsErrorPlace(duk_context *ctx, duk_idx_t index);
// Raises the caption's "JS ERROR" flag for the current error owner and records the error.
// Runs the garbage collector twice.
void jsCollectGarbage();
// Evaluates the script library, the settings and the player's declarations.
void jsRunPlayerScripts();
// Returns the script name of the binding running in ctx.
const char *jsCurrentFunctionName(duk_context *ctx);
// Registers a table of engine functions as properties of the object on top of the stack; each
// call goes through the host. Engine functions keep GL state through the GL state layer.
void jsRegisterFunctions(duk_context *ctx, const JsFunction *functions, size_t count);
// Registers a whole table of engine functions (its size taken from the array).
template <size_t N>
void jsRegisterFunctions(duk_context *ctx, const JsFunction (&functions)[N])
{
    jsRegisterFunctions(ctx, functions, N);
}
// Registers a table of the script's own GL calls, which the GL state layer cannot see: before
// each the host settles what engine draws left in place, and the layer forgets what it knew
// before and after.
void jsRegisterRawGlFunctions(duk_context *ctx, const JsFunction *functions, size_t count);
// Registers a whole table of raw GL functions (its size taken from the array).
template <size_t N>
void jsRegisterRawGlFunctions(duk_context *ctx, const JsFunction (&functions)[N])
{
    jsRegisterRawGlFunctions(ctx, functions, N);
}
// Returns the reference's argument list of a function: its own text, or the one its kinds give
// ("texture: ptr of a texture (imageLoadImage), x: number").
std::string jsReferenceArguments(const JsFunction &function);
// Returns the reference's wrong-argument text of a function: its own text, or what its kinds
// refuse followed by its own note.
std::string jsReferenceWrongArguments(const JsFunction &function);
void jsFlagError();
// Returns 1 once a script error has been reported in this run.
int jsHasReportedError();
