/*
 * Turns the values on a Duktape stack into C++ numbers, strings, arrays and engine objects for
 * script functions. The plain readers convert without logging, while the checking ones test the
 * value first and report a bad one through jsRefuseArgument, which combines the script name, the
 * argument's text and the caller's place into one log line. A refusal is only a return value (0,
 * null or -1), so the calling function must test it and stop by itself. No state is kept here
 * besides the value stack, and temporary pushes are popped before returning.
 */
#include "system/javascript/jsArguments.h"

#include <cstdint>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "system/debug/debug.h"

const char *jsScriptName(const char *function)
{
    // The result points into the given string, so it lives as long as that string; a name without
    // the prefix, or null, comes back unchanged.
    return function && strncmp(function, "duk_", 4) == 0 ? function + 4 : function;
}

const char *jsArgumentText(duk_context *ctx, duk_idx_t index, char text[JS_ARGUMENT_TEXT_SIZE])
{
    // The bounds test comes first because an argument the script left out has no stack slot to
    // convert.
    if (index >= duk_get_top(ctx) || duk_is_undefined(ctx, index)) {
        snprintf(text, JS_ARGUMENT_TEXT_SIZE, "undefined");
    } else if (duk_is_pointer(ctx, index)) {
        snprintf(text, JS_ARGUMENT_TEXT_SIZE, LOG_POINTER, (uintptr_t)duk_get_pointer(ctx, index));
    } else {
        snprintf(text, JS_ARGUMENT_TEXT_SIZE, "%s", duk_safe_to_string(ctx, index));
        // NOTE: duk_safe_to_string replaced the argument by its text; that is harmless, as
        // every refusal ends the reading of the arguments.
    }
    return text;
}

const char *jsCallerPlace(duk_context *ctx, char place[JS_PLACE_SIZE])
{
    place[0] = '\0';
    // Level -1 is the running native function and -2 its caller; without such a level Duktape
    // pushes undefined, so place stays empty and the last pop still balances the stack.
    duk_inspect_callstack_entry(ctx, -2);
    if (duk_is_object(ctx, -1)) {
        duk_get_prop_string(ctx, -1, "lineNumber");
        int line = duk_get_int(ctx, -1);
        duk_pop(ctx);
        duk_get_prop_string(ctx, -1, "function");
        if (duk_is_object(ctx, -1)) {
            duk_get_prop_string(ctx, -1, "fileName");
            if (duk_is_string(ctx, -1)) {
                // The text is copied before the pops, since Duktape's string pointer is only good
                // while the value stays reachable.
                snprintf(place, JS_PLACE_SIZE, "%s:%d", duk_get_string(ctx, -1), line);
            }
            duk_pop(ctx);
        }
        duk_pop(ctx);
    }
    duk_pop(ctx);
    return place;
}

void jsRefuseArgument(duk_context *ctx, duk_idx_t index, const char *function, const char *expected)
{
    char text[JS_ARGUMENT_TEXT_SIZE];
    char place[JS_PLACE_SIZE];
    jsCallerPlace(ctx, place);
    // Scripts see arguments counted from 1, so index 1 is logged as "argument 2"; index must
    // therefore count from the stack's bottom, not be negative.
    debugLog(LOG_ERROR, "%s: argument %d '%s' is not %s, call ignored!%s%s%s", jsScriptName(function),
             (int)index + 1, jsArgumentText(ctx, index, text), expected, place[0] ? " (" : "", place,
             place[0] ? ")" : "");
}

int jsArgumentAbsent(duk_context *ctx, duk_idx_t index)
{
    return index >= duk_get_top(ctx) || duk_is_null_or_undefined(ctx, index);
}

double jsGetNumber(duk_context *ctx, duk_idx_t index)
{
    return duk_get_number(ctx, index);
}

float jsGetFloat(duk_context *ctx, duk_idx_t index)
{
    double value = duk_get_number(ctx, index);
    // Converting a double outside the float range is undefined in C++, so 1e39 becomes an infinity
    // explicitly. NaN fails both comparisons and passes through the cast.
    if (value > FLT_MAX) {
        return INFINITY;
    }
    if (value < -FLT_MAX) {
        return -INFINITY;
    }
    return (float)value;
}

int jsGetInt(duk_context *ctx, duk_idx_t index)
{
    return duk_get_int(ctx, index);
}

unsigned jsGetUint(duk_context *ctx, duk_idx_t index)
{
    return duk_get_uint(ctx, index);
}

int jsGetBoolean(duk_context *ctx, duk_idx_t index)
{
    if (duk_is_number(ctx, index)) {
        double value = duk_get_number(ctx, index);
        // NaN compares unequal to 0, so without the second test it would read as true.
        return value != 0 && !std::isnan(value);
    }
    return duk_get_boolean(ctx, index) ? 1 : 0;
}

const char *jsGetString(duk_context *ctx, duk_idx_t index)
{
    return duk_get_string(ctx, index);
}

int jsCheckFiniteNumber(duk_context *ctx, duk_idx_t index, const char *function, double *value)
{
    *value = duk_get_number(ctx, index);
    // The output is written before the test, so after a refusal it holds the rejected number or
    // NaN.
    if (!duk_is_number(ctx, index) || !std::isfinite(*value)) {
        jsRefuseArgument(ctx, index, function, "a finite number");
        return 0;
    }
    return 1;
}

int jsCheckFiniteFloat(duk_context *ctx, duk_idx_t index, const char *function, float *value)
{
    *value = jsGetFloat(ctx, index);
    // No type test is needed: a non-number reads as NaN and 1e39 as an infinity, and both fail
    // here.
    if (!std::isfinite(*value)) {
        jsRefuseArgument(ctx, index, function, "a finite number");
        return 0;
    }
    return 1;
}

// Clamps a number to [minimum, maximum] after truncating it toward zero; NaN gives minimum.
static long long jsClampInteger(double value, long long minimum, long long maximum)
{
    // The limits are handled before the cast, as converting NaN or an out-of-range double to an
    // integer is undefined.
    if (std::isnan(value) || value <= (double)minimum) {
        return minimum;
    }
    if (value >= (double)maximum) {
        return maximum;
    }
    return (long long)value;
}

int jsCheckInteger(duk_context *ctx, duk_idx_t index, const char *function, long long minimum, long long maximum,
                   int *value)
{
    double number = duk_get_number(ctx, index);
    // The upper limit is exclusive at maximum + 1 so that a fraction above maximum still truncates
    // into range: for 0 to 255, 255.9 gives 255 and 256 is refused. Below, -0.5 is refused
    // although it would truncate to 0. Both limits must fit an int, the type of the result.
    if (!duk_is_number(ctx, index) || std::isnan(number) || number < (double)minimum ||
        number >= (double)maximum + 1) {
        char expected[JS_ARGUMENT_TEXT_SIZE];
        snprintf(expected, sizeof(expected), "a number from %lld to %lld", minimum, maximum);
        jsRefuseArgument(ctx, index, function, expected);
        return 0;
    }
    *value = (int)jsClampInteger(number, minimum, maximum);
    return 1;
}

long long jsCheckCount(const char *function, const char *what, long long count, long long maximum)
{
    // A count of 0 is valid, so callers must test for a negative result, not for zero.
    if (count < 0 || count > maximum) {
        debugLog(LOG_ERROR, "%s: %s %lld is out of range 0 to %lld, call ignored", jsScriptName(function), what,
                 count, maximum);
        return -1;
    }
    return count;
}

// Returns 1 when the value at index is an instance of the global constructor name.
static int isInstanceOf(duk_context *ctx, duk_idx_t index, const char *name)
{
    // A relative index such as -1 would mean the constructor after the push below, so it is made
    // absolute first.
    index = duk_require_normalize_index(ctx, index);
    duk_get_global_string(ctx, name);
    // duk_instanceof throws when its right side is not callable, which a script can cause by
    // replacing the global.
    int instance = duk_is_function(ctx, -1) && duk_instanceof(ctx, index, -1);
    duk_pop(ctx);
    return instance;
}

JsArrayKind jsArrayKind(duk_context *ctx, duk_idx_t index, size_t *length)
{
    *length = 0;
    if (index >= duk_get_top(ctx)) {
        return JS_ARRAY_NONE;
    }
    if (duk_is_array(ctx, index)) {
        *length = duk_get_length(ctx, index);
        return JS_ARRAY_PLAIN;
    }
    // Other buffer values, such as a Uint8Array, pass this test but match neither constructor
    // below and end as JS_ARRAY_NONE.
    if (!duk_is_buffer_data(ctx, index)) {
        return JS_ARRAY_NONE;
    }
    // The size is in bytes: 16 bytes are 4 elements of a Float32Array but 2 of a Float64Array.
    duk_size_t bytes = 0;
    duk_get_buffer_data(ctx, index, &bytes);
    if (isInstanceOf(ctx, index, "Float32Array")) {
        *length = bytes / sizeof(float);
        return JS_ARRAY_FLOAT32;
    }
    if (isInstanceOf(ctx, index, "Float64Array")) {
        *length = bytes / sizeof(double);
        return JS_ARRAY_FLOAT64;
    }
    return JS_ARRAY_NONE;
}

int jsCheckFloats(duk_context *ctx, duk_idx_t index, const char *function, size_t count, float *values)
{
    size_t length = 0;
    JsArrayKind kind = jsArrayKind(ctx, index, &length);
    // A longer array is accepted, and only its first count elements are read.
    if (kind == JS_ARRAY_NONE || length < count) {
        char expected[JS_ARGUMENT_TEXT_SIZE];
        snprintf(expected, sizeof(expected), "a Float32Array, Float64Array or array of %zu numbers", count);
        jsRefuseArgument(ctx, index, function, expected);
        return 0;
    }
    if (kind == JS_ARRAY_FLOAT32) {
        memcpy(values, duk_get_buffer_data(ctx, index, nullptr), count * sizeof(float));
    } else if (kind == JS_ARRAY_FLOAT64) {
        const double *numbers = (const double *)duk_get_buffer_data(ctx, index, nullptr);
        for (size_t i = 0; i < count; i++) {
            values[i] = (float)numbers[i];
        }
    } else {
        for (size_t i = 0; i < count; i++) {
            // A hole or non-number element becomes NaN and does not refuse the call; the pop keeps
            // the stack level across the loop.
            duk_get_prop_index(ctx, index, (duk_uarridx_t)i);
            values[i] = jsGetFloat(ctx, -1);
            duk_pop(ctx);
        }
    }
    return 1;
}

void *jsCheckObject(duk_context *ctx, duk_idx_t index, unsigned kind, const char *function)
{
    if (duk_is_pointer(ctx, index)) {
        // The script's pointer value is a handle, not an address to dereference; handleGet looks
        // it up for the wanted kind, and a null result falls through to the refusal.
        void *object = handleGet((Handle)duk_get_pointer(ctx, index), kind);
        if (object) {
            return object;
        }
    }
    char expected[JS_ARGUMENT_TEXT_SIZE];
    snprintf(expected, sizeof(expected), "a live %s pointer", kindName(kind));
    jsRefuseArgument(ctx, index, function, expected);
    return nullptr;
}

int jsOptObject(duk_context *ctx, duk_idx_t index, unsigned kind, const char *function, void **object)
{
    *object = nullptr;
    // An absent argument succeeds with a null object, so callers must test the return value, not
    // the pointer, to detect a refusal.
    if (jsArgumentAbsent(ctx, index)) {
        return 1;
    }
    *object = jsCheckObject(ctx, index, kind, function);
    return *object != nullptr;
}

void jsPushHandle(duk_context *ctx, Handle handle)
{
    duk_push_pointer(ctx, (void *)handle);
}

void jsPutHandle(duk_context *ctx, Handle handle)
{
    jsPushHandle(ctx, handle);
    // After the push the target object sits at -2; storing the property pops the handle and leaves
    // the object on top again.
    duk_put_prop_string(ctx, -2, "ptr");
}
