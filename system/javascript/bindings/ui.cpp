#include "system/javascript/bindings/ui.h"

#include "system/graphics/graphics.h"
#include "system/javascript/javascript.h"
#include "system/ui/window/window.h"

static duk_ret_t duk_windowSetTitle(duk_context *ctx)
{
    windowSetTitle(jsRequireString(ctx, 0, __func__));
    return 0;
}

static duk_ret_t duk_setWindowScreenAreaAspectRatio(duk_context *ctx)
{
    setWindowScreenAreaAspectRatio(jsGetNumber(ctx, 0), jsGetNumber(ctx, 1));
    return 0;
}

static duk_ret_t duk_getWindowScreenAreaAspectRatio(duk_context *ctx)
{
    duk_push_number(ctx, getWindowScreenAreaAspectRatio());
    return 1;
}

static duk_ret_t duk_setScreenDimensions(duk_context *ctx)
{
    setScreenDimensions(jsGetInt(ctx, 0), jsGetInt(ctx, 1));
    return 0;
}

static duk_ret_t duk_getScreenWidth(duk_context *ctx)
{
    duk_push_int(ctx, getScreenWidth());
    return 1;
}

static duk_ret_t duk_getScreenHeight(duk_context *ctx)
{
    duk_push_int(ctx, getScreenHeight());
    return 1;
}

static duk_ret_t duk_viewReset(duk_context *)
{
    viewReset();
    return 0;
}

static const JsFunction WINDOW_FUNCTIONS[] = {
    {"windowSetTitle", duk_windowSetTitle, 1, 0,
     "title: string",
     "nothing",
     "Sets the window caption (up to 255 characters).",
     "A non-string title raises a script error (the caption shows JS ERROR)."},
    {"setWindowScreenAreaAspectRatio", duk_setWindowScreenAreaAspectRatio, 2, 0,
     "a: number, b: number",
     "nothing",
     "Sets the screen area's aspect ratio to a / b.",
     "Non-number values read as NaN and are passed on."},
    {"getWindowScreenAreaAspectRatio", duk_getWindowScreenAreaAspectRatio, 0, 0,
     "none",
     "number",
     "The screen area's aspect ratio.",
     "Takes no arguments; extra arguments are ignored."},
    {"setScreenDimensions", duk_setScreenDimensions, 2, 0,
     "width: integer, height: integer",
     "nothing",
     "Sets the logical 2D screen size that textures and text are placed on.",
     "Non-number values read as 0."},
    {"getScreenWidth", duk_getScreenWidth, 0, 0,
     "none",
     "integer",
     "The logical screen width.",
     "Takes no arguments; extra arguments are ignored."},
    {"getScreenHeight", duk_getScreenHeight, 0, 0,
     "none",
     "integer",
     "The logical screen height.",
     "Takes no arguments; extra arguments are ignored."},
    {"viewReset", duk_viewReset, 0, 0,
     "none",
     "nothing",
     "Sets the viewport, and the projection and modelview matrices from the engine camera.",
     "Takes no arguments; extra arguments are ignored."},
};

void bindingsUiRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, WINDOW_FUNCTIONS);
}
