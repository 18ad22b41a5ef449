// Script functions of the bitmap text: one string and its placement, drawn in 2D or 3D.
#include <climits>
#include <cmath>

#include "system/graphics/font/font.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/bindings/scriptBinding.h"

// Returns a measure as a script int, truncated; 0 when it does not fit.
static int wholeMeasure(double value)
{
    // Converting a double that does not fit an int is undefined in C++, so the range is tested
    // before the cast. 12.9 gives 12 and -12.9 gives -12, while NaN, an infinity or 3e9 gives 0.
    return std::isfinite(value) && std::fabs(value) < INT_MAX ? (int)value : 0;
}

// Wraps the engine's measure so that scripts get an integer. The width is that of the string last
// given to setDrawTextString, so a script has to set the string before asking.
static int textStringWidth()
{
    return wholeMeasure(getTextStringWidth());
}

// Goes with textStringWidth: the same string is measured, and the same truncation applies, so a
// height of 15.5 reads as 15.
static int textStringHeight()
{
    return wholeMeasure(getTextStringHeight());
}

// The text's settings and its drawing.
static const JsFunction TEXT_FUNCTIONS[] = {
    jsFunction<setTextPivot, Number, Number, Number>("setTextPivot", "x, y, z", nullptr,
        "Sets the pivot of the text's rotation."),
    jsFunction<setTextRotation, Number, Number, Number>("setTextRotation", "x, y, z (degrees)", nullptr,
        "Sets the text's rotation angles."),
    jsFunction<setTextPosition, Number, Number, Number>("setTextPosition", "x, y, z", nullptr,
        "Sets where the text is drawn (2D canvas units, or world units in 3D)."),
    jsFunction<setTextSize, Number, Number>("setTextSize", "x, y", nullptr,
        "Sets the glyph scale (2D) or the glyph size in world units (3D)."),
    jsFunction<setTextDefaults>("setTextDefaults", "", nullptr,
        "Puts string, size, centring, position, rotation and pivot back to their defaults."),
    jsFunction<alignTextCenter, IntegerIn<0, 3>>("alignTextCenter", "alignment (0 none, 1 both, 2 horizontal, 3 vertical)",
        nullptr, "Sets the text's 2D centring on the screen."),
    jsFunction<setDrawTextString, String>("setDrawTextString", "text", nullptr,
        "Keeps a copy of the string to draw and measures it."),
    jsFunction<textStringWidth>("getTextStringWidth", "", "integer (glyph pixels)", "The width of the current string."),
    jsFunction<textStringHeight>("getTextStringHeight", "", "integer (glyph pixels)",
        "The height of the current string."),
    jsFunction<drawText2d>("drawText2d", "", nullptr,
        "Draws the current string on the 2D screen with the engine's bitmap font."),
    jsFunction<drawText3d>("drawText3d", "", nullptr, "Draws the current string in the current 3D view."),
};

void bindingsTextRegister(duk_context *ctx)
{
    // Only the two measures above need wrappers; the other entries bind engine functions directly,
    // with the argument kinds listed in the same order as the parameters.
    jsRegisterFunctions(ctx, TEXT_FUNCTIONS);
}
