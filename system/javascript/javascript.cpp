#include "system/javascript/javascript.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "system/debug/debug.h"
#include "system/graphics/glState.h"
#include "system/io/io.h"
#include "system/ui/window/window.h"

constexpr const char *ENGINE_SCRIPT = "data/js/engine.js";
constexpr const char *HOST_SOURCE_NAME = "system/javascript/javascript";
constexpr int MAX_BINDINGS = 1024;  // script functions of every group, each registered once

// Every binding registered, by the number its script function carries as magic.
static struct {
    const JsFunction *functions[MAX_BINDINGS] = {};
    bool rawGl[MAX_BINDINGS] = {};  // a raw GL call of the script, which the state layer cannot see
    int count = 0;
    const JsFunctionGroup *groups = nullptr;  // given at start-up by the layer of the script functions
    size_t groupCount = 0;
} bindings;

static struct {
    duk_context *jsContext = nullptr;
    int errorReported = 0;
    int stackTracePrinted = 0;  // the script library's trace printer ran after the run's first error
} host;

void jsFlagError()
{
    host.errorReported = 1;
    windowRaiseErrorFlag(WINDOW_ERROR_JS);
    // NOTE: the flag goes up before the call, so a failing printer is logged like any other error
    // without asking for another trace.
    if (!host.stackTracePrinted && host.jsContext) {
        host.stackTracePrinted = 1;
        jsEvalString("Utils.debugPrintStackTrace();");
    }
}

// Returns 1 for a stack frame's place inside the interpreter or the engine ("duk_js_var.c:1236",
// "system/javascript/jsArguments.cpp:95") or with no place at all (a native function).
static int isEngineFrame(const std::string &place)
{
    size_t colon = place.rfind(':');
    std::string file = place.substr(0, colon == std::string::npos ? place.size() : colon);
    auto endsWith = [&file](const char *ending) {
        size_t length = strlen(ending);
        return file.size() >= length && file.compare(file.size() - length, length, ending) == 0;
    };
    return file.empty() || endsWith(".c") || endsWith(".cpp") || endsWith(".h");
}

// Keeps the script frames of an error's stack ("    at run (data/x.js:3)"), without the engine's
// frames and the interpreter's frame flags; *place receives the first frame's "file:line".
static std::string scriptFrames(const std::string &stack, std::string *place)
{
    std::string frames;
    size_t start = stack.find('\n');
    while (start != std::string::npos) {
        size_t end = stack.find('\n', start + 1);
        std::string line = stack.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        start = end;
        size_t open = line.rfind(" ("), close = line.rfind(')');
        if (line.find("[...]") != std::string::npos) {
            frames += "\n" + line;
            continue;
        }
        if (open == std::string::npos || close == std::string::npos || close < open) {
            continue;
        }
        std::string framePlace = line.substr(open + 2, close - open - 2);
        if (isEngineFrame(framePlace)) {
            continue;
        }
        if (place->empty()) {
            *place = framePlace;
        }
        frames += "\n" + line.substr(0, close + 1);
    }
    return frames;
}

// Splits the error at index into the script place it happened ("data/x.js:3", or ""), its text and
// the script frames of its stack.
static void errorParts(duk_context *ctx, duk_idx_t index, std::string *place, std::string *text,
                       std::string *frames)
{
    index = duk_normalize_index(ctx, index);
    std::string stack;
    if (duk_is_object(ctx, index)) {
        duk_get_prop_string(ctx, index, "stack");
        if (duk_is_string(ctx, -1)) {
            stack = duk_get_string(ctx, -1);
        }
        duk_pop(ctx);
    }
    duk_dup(ctx, index);
    *text = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    *frames = scriptFrames(stack, place);
}

std::string jsErrorText(duk_context *ctx, duk_idx_t index)
{
    std::string place, text, frames;
    errorParts(ctx, index, &place, &text, &frames);
    return place.empty() ? text + frames : place + ": " + text + frames;
}

std::string jsErrorMessage(duk_context *ctx, duk_idx_t index)
{
    std::string place, text, frames;
    errorParts(ctx, index, &place, &text, &frames);
    return text;
}

std::string jsErrorPlace(duk_context *ctx, duk_idx_t index)
{
    std::string place, text, frames;
    errorParts(ctx, index, &place, &text, &frames);
    return place + frames;
}

// The on-screen text of a script failure: led by the script's file and line and the message, what
// the engine was running after them ("in Effect.run(...)"); led by that when no script line is known.
static std::string scriptErrorLine(duk_context *ctx, duk_idx_t index, const std::string &running,
                                   const std::string &withoutPlace)
{
    std::string place, text, frames;
    errorParts(ctx, index, &place, &text, &frames);
    if (place.empty()) {
        return withoutPlace + ": " + text + frames;
    }
    return place + ": " + text + (running.empty() ? "" : " (in " + running + ")") + frames;
}

void jsSetFunctionGroups(const JsFunctionGroup *groups, size_t count)
{
    bindings.groups = groups;
    bindings.groupCount = count;
}

const JsFunctionGroup *jsFunctionGroups(size_t *count)
{
    *count = bindings.groupCount;
    return bindings.groups;
}

void jsRegisterAllGroups(duk_context *ctx)
{
    duk_push_global_object(ctx);
    for (size_t i = 0; i < bindings.groupCount; i++) {
        bindings.groups[i].registerGroup(ctx);
    }
    duk_pop(ctx);
}

// Compiles and runs the source and file name on top of the stack; 0 on success, leaving result or error.
static duk_int_t evalOnStack(duk_context *ctx)
{
    return duk_eval_raw(ctx, nullptr, 0, 2 | DUK_COMPILE_EVAL | DUK_COMPILE_SAFE);
}

int jsInit()
{
    debugLog(LOG_PLAIN, "Initializing scripting.");
    host = {};
    host.jsContext = duk_create_heap(nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!host.jsContext) {
        debugLog(LOG_ERROR, "Failed to create heap.");
        return -1;
    }
    jsRegisterAllGroups(host.jsContext);
    jsEvalFile(ENGINE_SCRIPT);
    jsEvalString("Settings.processDemoScript();");
    return 0;
}

void jsDeinit()
{
    debugLog(LOG_PLAIN, "Deinitializing scripting.");
    if (host.jsContext) {
        duk_destroy_heap(host.jsContext);
    }
    host.jsContext = nullptr;
}

duk_context *jsGetContext()
{
    return host.jsContext;
}

int jsEvalString(const char *code)
{
    duk_context *ctx = host.jsContext;
    if (!ctx || !code) {
        return -1;
    }
    duk_push_string(ctx, code);
    duk_push_string(ctx, HOST_SOURCE_NAME);
    if (evalOnStack(ctx) != 0) {
        debugLog(LOG_ERROR, "eval failed for '%s': %s\n", code, jsErrorText(ctx, -1).c_str());
        duk_pop(ctx);
        jsFlagError();
        return -1;
    }
    duk_pop(ctx);
    return 0;
}

char *jsReadScript(const char *resolved, unsigned *length)
{
    *length = 0;
    char *source = readResolvedFile(resolved, length);
    if (!source && fileIsEmpty(resolved)) {
        source = (char *)calloc(1, 1);
        engineAssert(source);
    }
    return source;
}

int jsEvalSource(const char *source, unsigned length, const char *fileName)
{
    duk_context *ctx = host.jsContext;
    if (!ctx || !fileName) {
        return -1;
    }
    if (source) {
        duk_push_lstring(ctx, source, length);
    } else {
        duk_push_undefined(ctx);
    }
    // NOTE: the code is compiled under its file name, so that errors and stacks name the file's lines.
    duk_push_string(ctx, fileName);
    if (evalOnStack(ctx) != 0) {
        std::string evaluated = std::string("'") + fileName + "'";
        debugScreenTextForNextError(scriptErrorLine(ctx, -1, "", "Error in " + evaluated).c_str());
        debugLog(LOG_ERROR, "Error in '%s': %s\n", fileName, jsErrorText(ctx, -1).c_str());
        duk_pop(ctx);
        jsFlagError();
        return -1;
    }
    duk_pop(ctx);
    return 0;
}

int jsEvalFile(const char *path)
{
    if (!host.jsContext || !path) {
        return -1;
    }
    const char *resolved = getFilePath(path);
    unsigned length = 0;
    char *source = jsReadScript(resolved, &length);
    int result = jsEvalSource(source, length, resolved);
    free(source);
    return result;
}

struct MethodCall {
    const char *className, *methodName, *argument;
};

// Looks the method up and calls it; runs inside a protected call, so a missing class throws safely.
static duk_ret_t callMethodUnprotected(duk_context *ctx, void *data)
{
    const MethodCall *call = (const MethodCall *)data;
    duk_push_global_object(ctx);
    duk_get_prop_string(ctx, -1, call->className);
    duk_get_prop_string(ctx, -1, call->methodName);
    duk_push_string(ctx, call->argument);
    duk_call(ctx, 1);
    return 1;
}

int jsCallClassMethod(const char *className, const char *methodName, const char *argument)
{
    duk_context *ctx = host.jsContext;
    if (!ctx) {
        return -1;
    }
    MethodCall call = {className, methodName, argument};
    if (duk_safe_call(ctx, callMethodUnprotected, &call, 0, 1) != 0) {
        std::string running = std::string(className) + "." + methodName + "(\"" + argument + "\")";
        debugScreenTextForNextError(scriptErrorLine(ctx, -1, running, "eval failed for '" + running + "'").c_str());
        debugLog(LOG_ERROR, "eval failed for '%s.%s(\"%s\")': %s\n", className, methodName, argument,
                 jsErrorText(ctx, -1).c_str());
        duk_pop(ctx);
        jsFlagError();
        return -1;
    }
    duk_pop(ctx);
    return 0;
}

void jsCollectGarbage()
{
    if (host.jsContext) {
        duk_gc(host.jsContext, 0);
        duk_gc(host.jsContext, 0);
    }
}

void jsRunPlayerScripts()
{
    jsCollectGarbage();
    jsEvalFile(ENGINE_SCRIPT);
    jsEvalString("Settings.processDemoScript();");
    jsEvalString("Settings.processPlayer();");
}

// Returns the number of a binding in the table of every binding ever registered, adding it
// the first time; the tables are static, so a binding keeps its number for the whole run.
static int bindingNumber(const JsFunction *function, bool rawGl)
{
    for (int number = 0; number < bindings.count; number++) {
        if (bindings.functions[number] == function) {
            return number;
        }
    }
    engineAssert(bindings.count < MAX_BINDINGS);
    bindings.functions[bindings.count] = function;
    bindings.rawGl[bindings.count] = rawGl;
    return bindings.count++;
}

// Every script function runs through here. Engine functions keep GL state through the state
// layer and run as they are; a raw GL call first gets the state engine draws give back.
static duk_ret_t dispatchBinding(duk_context *ctx)
{
    int number = duk_get_current_magic(ctx);
    const JsFunction *function = bindings.functions[number];
    if (!bindings.rawGl[number]) {
        return function->function(ctx);
    }
    glStateSettle();
    // NOTE: a script's own GL call bypasses the engine's state layer; a call that throws never
    // returns here, so the layer forgets before as well as after.
    glStateInvalidate();
    duk_ret_t result = function->function(ctx);
    glStateInvalidate();
    return result;
}

const char *jsCurrentFunctionName(duk_context *ctx)
{
    int number = duk_get_current_magic(ctx);
    return number >= 0 && number < bindings.count ? bindings.functions[number]->name : "script function";
}

// Registers each function of a table, through the host's dispatch.
static void registerTable(duk_context *ctx, const JsFunction *functions, size_t count, bool rawGl)
{
    for (size_t i = 0; i < count; i++) {
        duk_push_c_function(ctx, dispatchBinding, functions[i].argumentCount);
        duk_set_magic(ctx, -1, bindingNumber(&functions[i], rawGl));
        duk_put_prop_string(ctx, -2, functions[i].name);
    }
}

void jsRegisterFunctions(duk_context *ctx, const JsFunction *functions, size_t count)
{
    registerTable(ctx, functions, count, false);
}

void jsRegisterRawGlFunctions(duk_context *ctx, const JsFunction *functions, size_t count)
{
    registerTable(ctx, functions, count, true);
}

const JsFunction *jsFunctionAt(duk_context *ctx, duk_idx_t index)
{
    if (!duk_is_c_function(ctx, index)) {
        return nullptr;
    }
    int number = duk_get_magic(ctx, index);
    if (number < 0 || number >= bindings.count) {
        return nullptr;
    }
    return bindings.functions[number];
}

int jsHasReportedError()
{
    return host.errorReported;
}
