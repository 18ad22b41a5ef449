#include "system/javascript/bindings/ui.h"

#include "system/graphics/graphics.h"
#include "system/javascript/bindings/scriptBinding.h"
#include "system/ui/window/menu.h"
#include "system/ui/window/window.h"

using MenuIndex = IntegerIn<0, MENU_RESOLUTION_COUNT - 1>;

static void setMenuComponentSelected(int index)
{
    menuSelectComponent(menuGetComponent(index));
}

static void setMenuResolution(int index, const char *text)
{
    menuSetComponentText(menuGetComponent(index), text);
}

// The window, the screen, the view and the start-up menu.
static const JsFunction WINDOW_FUNCTIONS[] = {
    jsFunction<windowSetTitle, String>("windowSetTitle", "title", nullptr,
        "Sets the window caption (up to 255 characters)."),
    jsFunction<setWindowScreenAreaAspectRatio, Number, Number>("setWindowScreenAreaAspectRatio", "a, b", nullptr,
        "Sets the screen area's aspect ratio to a / b."),
    jsFunction<getWindowScreenAreaAspectRatio>("getWindowScreenAreaAspectRatio", "", nullptr,
        "The screen area's aspect ratio."),
    jsFunction<setScreenDimensions, Integer, Integer>("setScreenDimensions", "width, height", nullptr,
        "Sets the logical 2D screen size that textures and text are placed on."),
    jsFunction<getScreenWidth>("getScreenWidth", "", nullptr, "The logical screen width."),
    jsFunction<getScreenHeight>("getScreenHeight", "", nullptr, "The logical screen height."),
    jsFunction<viewReset>("viewReset", "", nullptr,
        "Sets the viewport, and the projection and modelview matrices from the engine camera."),
    jsFunction<setMenuComponentSelected, MenuIndex>("setMenuComponentSelected", "index (the resolution choices)",
        nullptr, "Preselects a resolution choice of the start-up menu (call it in the settings)."),
    jsFunction<setMenuResolution, MenuIndex, String>("setMenuResolution",
        "index, resolution (\"<WIDTH>x<HEIGHT>\", e.g. \"1280x720\")", nullptr,
        "Replaces the text of a resolution choice of the start-up menu; a text that is not a resolution disables "
        "that choice."),
};

void bindingsUiRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, WINDOW_FUNCTIONS);
}
