/*
 * Lets scripts set up the window, the logical screen and the start-up menu, and poll the keyboard
 * and the mouse. Both input functions ask inputReadable before they read a device and answer zeros
 * when it refuses, so a script needs no check of its own. What has already been logged is kept in
 * one static record, which the input functions share and bindingsInputRegister clears. The window
 * functions do not touch that record.
 */
#include "system/javascript/bindings/ui.h"

#include <cstring>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/graphics/graphics.h"
#include "system/javascript/bindings/scriptBinding.h"
#include "system/player/trackEditor.h"
#include "system/ui/input/inputHeld.h"
#include "system/ui/window/menu.h"
#include "system/ui/window/window.h"

// Once 16 names are stored, further unknown names still answer 0 but are no longer logged, so a
// script that builds names in a loop cannot flood the log.
constexpr int UNKNOWN_KEY_NAMES_LOGGED = 16;  // distinct unknown key names that get their line
// The terminating zero is counted, so 31 characters of text fit.
constexpr int UNKNOWN_KEY_NAME_LENGTH = 32;   // characters of such a name kept

static struct {
    // One flag serves both input functions: the first to be called outside tool mode is named in
    // the line, and the other then stays silent.
    int outsideToolModeLogged;  // a read outside tool mode said so once
    char unknownNames[UNKNOWN_KEY_NAMES_LOGGED][UNKNOWN_KEY_NAME_LENGTH];
    // Slots 0 to unknownNameCount - 1 are filled; the count never passes UNKNOWN_KEY_NAMES_LOGGED.
    int unknownNameCount;
} held;

using MenuIndex = IntegerIn<0, MENU_RESOLUTION_COUNT - 1>;

// Has no range check of its own: its table row takes the argument as a MenuIndex, with bounds 0
// and MENU_RESOLUTION_COUNT - 1. Keep that type if the row changes.
static void setMenuComponentSelected(int index)
{
    menuSelectComponent(menuGetComponent(index));
}

static void setMenuResolution(int index, const char *text)
{
    menuSetComponentText(menuGetComponent(index), text);
}

// 1 when scripts may read the keyboard and mouse now: in tool mode only (a released demo's frame
// depends on its time alone), and not while the track editor has them.
static int inputReadable(const char *function)
{
    // Tool mode is tested first, so only its absence is logged; a shown track editor makes the
    // answer 0 without a word.
    if (!engineToolMode()) {
        if (!held.outsideToolModeLogged) {
            held.outsideToolModeLogged = 1;
            debugLog(LOG_WARNING, "%s ignored: the keyboard and the mouse are read in tool mode only", function);
        }
        return 0;
    }
    return !trackEditorIsShown();
}

// Says once per name (for the first few names) that a key name is unknown.
static void logUnknownKeyName(const char *name)
{
    for (int i = 0; i < held.unknownNameCount; i++) {
        // Compares no more than the 31 characters that were stored. A full comparison would never
        // match a 40-character name with its shortened copy, and the name would be logged on every
        // call. Names that agree in their first 31 characters count as one.
        if (strncmp(held.unknownNames[i], name, UNKNOWN_KEY_NAME_LENGTH - 1) == 0) {
            return;
        }
    }
    if (held.unknownNameCount == UNKNOWN_KEY_NAMES_LOGGED) {
        return;
    }
    // The old count is the slot: with 3 names stored, this fills slot 3 and the count becomes 4.
    // snprintf cuts a long name and still terminates it.
    snprintf(held.unknownNames[held.unknownNameCount++], UNKNOWN_KEY_NAME_LENGTH, "%s", name);
    debugLog(LOG_ERROR, "inputIsKeyDown: no key is named '%.*s' (up, down, left, right, space, shift, ctrl, pageup, "
             "pagedown, a-z, 0-9)", UNKNOWN_KEY_NAME_LENGTH - 1, name);
}

static int isKeyDown(const char *name)
{
    // The name is looked up before the mode is checked, so a misspelt key is reported outside tool
    // mode too.
    int code = inputHeldKeyCode(name);
    if (code < 0) {
        logUnknownKeyName(name);
        return 0;
    }
    return inputReadable("inputIsKeyDown") ? inputHeldKey(code) : 0;
}

// The mouse as a script sees it.
struct MouseState {
    // In buttons, bit 0 is left, bit 1 middle and bit 2 right, the order in which jsPushResult
    // unpacks them.
    int x, y, buttons;
};

static void jsPushResult(duk_context *ctx, const MouseState &mouse)
{
    duk_push_object(ctx);
    duk_push_int(ctx, mouse.x);
    duk_put_prop_string(ctx, -2, "x");
    duk_push_int(ctx, mouse.y);
    duk_put_prop_string(ctx, -2, "y");
    const char *BUTTONS[] = {"left", "middle", "right"};
    for (int i = 0; i < 3; i++) {
        // Each button becomes a plain 1 or 0: buttons 5 (binary 101) gives left 1, middle 0, right
        // 1.
        duk_push_int(ctx, (mouse.buttons >> i) & 1);
        duk_put_prop_string(ctx, -2, BUTTONS[i]);
    }
}

static MouseState mouse()
{
    // These zeros are the answer when reading is refused; a script cannot tell them from a pointer
    // at the top left with no button held.
    MouseState state = {0, 0, 0};
    if (inputReadable("inputGetMouse")) {
        inputHeldMouse(&state.x, &state.y, &state.buttons);
    }
    return state;
}

// The keyboard and the mouse, for steering by hand in tool mode.
static const JsFunction INPUT_FUNCTIONS[] = {
    jsFunction<isKeyDown, String>("inputIsKeyDown",
        "name (\"up\", \"down\", \"left\", \"right\", \"space\", \"shift\", \"ctrl\", \"pageup\", \"pagedown\", "
        "\"a\"-\"z\", \"0\"-\"9\")", "integer: 1 or 0",
        "1 while the key is held down, in tool mode while the track editor is hidden; 0 otherwise.",
        "Outside tool mode it logs one line, once, and answers 0: a released demo's frame depends on its time only. "
        "An unknown name logs one line, once."),
    jsFunction<mouse>("inputGetMouse", "", "object {x, y, left, middle, right}",
        "The mouse pointer in window pixels from the top left, and its buttons held (1 or 0), in tool mode while the "
        "track editor is hidden.",
        "Otherwise every field reads 0; outside tool mode it logs one line, once."),
};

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

void bindingsInputRegister(duk_context *ctx)
{
    // Forgets the flag, the names and the count together. jsRunPlayerScripts runs the scripts
    // again without registering anything, so lines said before it are not repeated.
    held = {};  // a new script host says its lines again
    jsRegisterFunctions(ctx, INPUT_FUNCTIONS);
}
