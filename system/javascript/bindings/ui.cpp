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
    {"windowSetTitle", duk_windowSetTitle, 1},
    {"setWindowScreenAreaAspectRatio", duk_setWindowScreenAreaAspectRatio, 2},
    {"getWindowScreenAreaAspectRatio", duk_getWindowScreenAreaAspectRatio, 0},
    {"setScreenDimensions", duk_setScreenDimensions, 2},
    {"getScreenWidth", duk_getScreenWidth, 0},
    {"getScreenHeight", duk_getScreenHeight, 0},
    {"viewReset", duk_viewReset, 0},
};

void bindingsUiRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, WINDOW_FUNCTIONS);
}
