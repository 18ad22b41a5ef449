#include "system/javascript/bindings/ui.h"

#include "system/graphics/graphics.h"
#include "system/javascript/javascript.h"
#include "system/javascript/jsArguments.h"
#include "system/ui/window/menu.h"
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

// Reads a menu index argument: a number from 0 to 3 (the resolution choices); 0 after refusing it.
static int readMenuIndex(duk_context *ctx, const char *function, int *index)
{
    return jsCheckInteger(ctx, 0, function, 0, MENU_RESOLUTION_COUNT - 1, index);
}

static duk_ret_t duk_setMenuComponentSelected(duk_context *ctx)
{
    int index = 0;
    if (readMenuIndex(ctx, __func__, &index)) {
        menuSelectComponent(menuGetComponent(index));
    }
    return 0;
}

static duk_ret_t duk_setMenuResolution(duk_context *ctx)
{
    int index = 0;
    if (!readMenuIndex(ctx, __func__, &index)) {
        return 0;
    }
    const char *text = jsGetString(ctx, 1);
    if (!text) {
        jsRefuseArgument(ctx, 1, __func__, "a string such as \"1280x720\"");
        return 0;
    }
    menuSetComponentText(menuGetComponent(index), text);
    return 0;
}

static const JsFunction MENU_FUNCTIONS[] = {
    {"setMenuComponentSelected", duk_setMenuComponentSelected, 1, 0,
     "index: integer 0 … 3 (the resolution choices)",
     "nothing",
     "Preselects a resolution choice of the start-up menu (call it in the settings).",
     "An index that is not an integer from 0 to 3 logs one refusal line and the call is ignored."},
    {"setMenuResolution", duk_setMenuResolution, 2, 0,
     "index: integer 0 … 3, resolution: string (\"<WIDTH>x<HEIGHT>\", e.g. \"1280x720\")",
     "nothing",
     "Replaces the text of a resolution choice of the start-up menu; a text that is not a resolution disables that choice.",
     "An index that is not an integer from 0 to 3 logs one refusal line and the call is ignored. A non-string resolution is refused the same way."},
};

void bindingsUiRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, WINDOW_FUNCTIONS);
    jsRegisterFunctions(ctx, MENU_FUNCTIONS);
}
