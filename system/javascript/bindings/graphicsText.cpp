// Script functions of the bitmap text: one string and its placement, drawn in 2D or 3D.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "system/debug/debug.h"
#include "system/graphics/font/font.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/javascript.h"

// Returns 1 when the arguments from first to first + count - 1 are finite numbers; else logs the
// first that is not and returns 0.
static int numberArguments(duk_context *ctx, duk_idx_t first, duk_idx_t count, const char *function)
{
    double value = 0;
    for (duk_idx_t index = first; index < first + count; index++) {
        if (!jsCheckFiniteNumber(ctx, index, function, &value)) {
            return 0;
        }
    }
    return 1;
}

// Returns a measure as a script int, truncated; 0 when it does not fit.
static duk_int_t wholeMeasure(double value)
{
    return std::isfinite(value) && std::fabs(value) < INT_MAX ? (duk_int_t)value : 0;
}

static duk_ret_t duk_setTextPivot(duk_context *ctx)
{
    if (numberArguments(ctx, 0, 3, __func__)) {
        setTextPivot(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1), jsGetNumber(ctx, 2));
    }
    return 0;
}

static duk_ret_t duk_setTextRotation(duk_context *ctx)
{
    if (numberArguments(ctx, 0, 3, __func__)) {
        setTextRotation(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1), jsGetNumber(ctx, 2));
    }
    return 0;
}

static duk_ret_t duk_setTextPosition(duk_context *ctx)
{
    if (numberArguments(ctx, 0, 3, __func__)) {
        setTextPosition(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1), jsGetNumber(ctx, 2));
    }
    return 0;
}

static duk_ret_t duk_setTextSize(duk_context *ctx)
{
    if (numberArguments(ctx, 0, 2, __func__)) {
        setTextSize(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1));
    }
    return 0;
}

static duk_ret_t duk_setTextDefaults(duk_context *)
{
    setTextDefaults();
    return 0;
}

static duk_ret_t duk_alignTextCenter(duk_context *ctx)
{
    if (numberArguments(ctx, 0, 1, __func__)) {
        alignTextCenter(jsGetInt(ctx, 0));
    }
    return 0;
}

static duk_ret_t duk_setDrawTextString(duk_context *ctx)
{
    setDrawTextString(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_getTextStringWidth(duk_context *ctx)
{
    duk_push_int(ctx, wholeMeasure(getTextStringWidth()));
    return 1;
}

static duk_ret_t duk_getTextStringHeight(duk_context *ctx)
{
    duk_push_int(ctx, wholeMeasure(getTextStringHeight()));
    return 1;
}

static duk_ret_t duk_drawText2d(duk_context *)
{
    drawText2d();
    return 0;
}

static duk_ret_t duk_drawText3d(duk_context *)
{
    drawText3d();
    return 0;
}

static const JsFunction TEXT_FUNCTIONS[] = {
    {"setTextPivot", duk_setTextPivot, 3, 0,
     "x: number, y: number, z: number",
     "nothing",
     "Sets the pivot of the text's rotation.",
     "A value that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setTextRotation", duk_setTextRotation, 3, 0,
     "x: number, y: number, z: number (degrees)",
     "nothing",
     "Sets the text's rotation angles.",
     "A value that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setTextPosition", duk_setTextPosition, 3, 0,
     "x: number, y: number, z: number",
     "nothing",
     "Sets where the text is drawn (2D canvas units, or world units in 3D).",
     "A value that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setTextSize", duk_setTextSize, 2, 0,
     "x: number, y: number",
     "nothing",
     "Sets the glyph scale (2D) or the glyph size in world units (3D).",
     "A value that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setTextDefaults", duk_setTextDefaults, 0, 0,
     "none",
     "nothing",
     "Puts string, size, centring, position, rotation and pivot back to their defaults.",
     "Takes no arguments; extra arguments are ignored."},
    {"alignTextCenter", duk_alignTextCenter, 1, 0,
     "alignment: integer (0 none, 1 both, 2 horizontal, 3 vertical)",
     "nothing",
     "Sets the text's 2D centring on the screen.",
     "A value that is missing, not a number or not finite logs one refusal line and the call is ignored."},
    {"setDrawTextString", duk_setDrawTextString, 1, 0,
     "text: string",
     "nothing",
     "Keeps a copy of the string to draw and measures it.",
     "A non-string text raises a script error (the caption shows JS ERROR)."},
    {"getTextStringWidth", duk_getTextStringWidth, 0, 0,
     "none",
     "integer (glyph pixels)",
     "The width of the current string.",
     "Takes no arguments; extra arguments are ignored."},
    {"getTextStringHeight", duk_getTextStringHeight, 0, 0,
     "none",
     "integer (glyph pixels)",
     "The height of the current string.",
     "Takes no arguments; extra arguments are ignored."},
    {"drawText2d", duk_drawText2d, 0, 0,
     "none",
     "nothing",
     "Draws the current string on the 2D screen with the engine's bitmap font.",
     "Takes no arguments; extra arguments are ignored."},
    {"drawText3d", duk_drawText3d, 0, 0,
     "none",
     "nothing",
     "Draws the current string in the current 3D view.",
     "Takes no arguments; extra arguments are ignored."},
};
static_assert(sizeof(TEXT_FUNCTIONS) / sizeof(TEXT_FUNCTIONS[0]) == 11, "every text function is in the table");

void bindingsTextRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, TEXT_FUNCTIONS);
}
