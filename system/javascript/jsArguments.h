// Argument readers shared by every script function: one way to read each kind of argument,
// to check an engine object, to refuse an argument in one log line, and to push an object.
#pragma once

#include <duktape.h>

#include "system/datatypes/handle.h"

constexpr int JS_ARGUMENT_TEXT_SIZE = 64;  // bytes of an argument's text in refusal messages
constexpr int JS_MAX_COUNT = 1 << 20;      // the largest count of elements, vertices or facets a script may ask for
constexpr int JS_PLACE_SIZE = 320;         // bytes of a script place, "file:line"

// Returns the script name of a binding: "duk_drawTexture" gives "drawTexture".
const char *jsScriptName(const char *function);
// Writes a short text of argument index (its value, or "undefined") into text.
const char *jsArgumentText(duk_context *ctx, duk_idx_t index, char text[JS_ARGUMENT_TEXT_SIZE]);
// Writes the "file:line" of the script code that called the running script function into place
// ("" when no script called it).
const char *jsCallerPlace(duk_context *ctx, char place[JS_PLACE_SIZE]);
// Logs at level 3 "<function>: argument <n> '<value>' is not <expected>, call ignored! (<file>:<line>)",
// naming the script line that made the call.
void jsRefuseArgument(duk_context *ctx, duk_idx_t index, const char *function, const char *expected);
// Returns 1 when an argument is missing, undefined or null.
int jsArgumentAbsent(duk_context *ctx, duk_idx_t index);

// Reads a number; a missing or non-number argument reads as NaN.
double jsGetNumber(duk_context *ctx, duk_idx_t index);
// Reads a number narrowed to float (beyond the float range: an infinity); NaN for a non-number.
float jsGetFloat(duk_context *ctx, duk_idx_t index);
// Reads an int: truncated toward zero and clamped to the int range; a non-number reads as 0.
int jsGetInt(duk_context *ctx, duk_idx_t index);
// Reads an unsigned int: as jsGetInt, clamped to 0 upwards.
unsigned jsGetUint(duk_context *ctx, duk_idx_t index);
// Reads a truth value: a boolean, or a number (nonzero and not NaN is true); anything else is false.
int jsGetBoolean(duk_context *ctx, duk_idx_t index);
// Reads a string; a non-string reads as null.
const char *jsGetString(duk_context *ctx, duk_idx_t index);
// Reads a finite number (not NaN, not an infinity, not a non-number); refuses anything else. 1 when read.
int jsCheckFiniteNumber(duk_context *ctx, duk_idx_t index, const char *function, double *value);
// Reads a number that is finite also as a float; refuses anything else. 1 when read.
int jsCheckFiniteFloat(duk_context *ctx, duk_idx_t index, const char *function, float *value);
// Reads an integer that must be a number from minimum to maximum; refuses anything else. 1 when read.
int jsCheckInteger(duk_context *ctx, duk_idx_t index, const char *function, long long minimum, long long maximum,
                   int *value);
// Returns count when it lies in 0 … maximum; else logs "<function>: <what> <count> is out of range
// 0 to <maximum>, call ignored" and returns -1.
long long jsCheckCount(const char *function, const char *what, long long count, long long maximum);

// Element type of an array argument that jsArrayKind recognises.
enum JsArrayKind {
    JS_ARRAY_NONE = 0,  // not an array the engine reads numbers from
    JS_ARRAY_PLAIN,     // a script array: elements read one by one, non-numbers as NaN
    JS_ARRAY_FLOAT32,   // a Float32Array: copied as it is
    JS_ARRAY_FLOAT64,   // a Float64Array: narrowed to float
};
// Tells what kind of number array argument index is, and its length in elements.
JsArrayKind jsArrayKind(duk_context *ctx, duk_idx_t index, size_t *length);
// Reads count numbers as floats from the array argument index (of a kind jsArrayKind recognised,
// at least count long); refuses other values and shorter arrays with one line. 1 when read.
int jsCheckFloats(duk_context *ctx, duk_idx_t index, const char *function, size_t count, float *values);

// Returns the live engine object of kind that argument index points to, or null after logging
// the refusal (a wrong kind, a released object, null or a non-pointer).
void *jsCheckObject(duk_context *ctx, duk_idx_t index, unsigned kind, const char *function);
// Typed form of jsCheckObject.
template <typename T>
T *jsCheckObject(duk_context *ctx, duk_idx_t index, unsigned kind, const char *function)
{
    return (T *)jsCheckObject(ctx, index, kind, function);
}
// Reads an optional engine object: *object null when the argument is absent. 0 when a given one is refused.
int jsOptObject(duk_context *ctx, duk_idx_t index, unsigned kind, const char *function, void **object);
// Typed form of jsOptObject.
template <typename T>
int jsOptObject(duk_context *ctx, duk_idx_t index, unsigned kind, const char *function, T **object)
{
    void *found = nullptr;
    int accepted = jsOptObject(ctx, index, kind, function, &found);
    *object = (T *)found;
    return accepted;
}
// Pushes a handle as the pointer value that scripts keep (a null pointer for 0).
void jsPushHandle(duk_context *ctx, Handle handle);
// Pushes a handle and stores it as the "ptr" property of the object below it.
void jsPutHandle(duk_context *ctx, Handle handle);
