// Script functions: utilities, the player's timeline and scene values, the timer.
#pragma once

#include <duktape.h>

// Registers screenPrint, debugPrint, readFile, evalFile, the interpolations and random.
void bindingsUtilitiesRegister(duk_context *ctx);
// Registers the scene values and the effect and scene declarations.
void bindingsPlayerRegister(duk_context *ctx);
// Registers the time-string conversion and the tempo functions.
void bindingsTimerRegister(duk_context *ctx);
// Returns the eased weight of t between start and end: smoothstep (order 1) or smootherstep (order 2).
double interpolateEased(double t, double start, double end, int order);
