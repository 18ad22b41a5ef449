// The start-up menu: resolution, full screen and music chosen in a small window before the
// demo window opens, drawn with OpenGL and the built-in bitmap font.
#pragma once

struct SDL_Rect;

constexpr int MENU_WIDTH = 350;               // pixels of the menu window
constexpr int MENU_HEIGHT = 130;              // pixels of the menu window
constexpr int MENU_COMPONENT_COUNT = 8;       // components in the fixed array
constexpr int MENU_RESOLUTION_COUNT = 4;      // radio buttons 0 to 3 hold the resolution choices
constexpr int MENU_RESOLUTION_TEXT_MAX = 15;  // characters of a resolution text
constexpr const char *MENU_CAPTION = "Start-up menu";  // the menu window's caption

constexpr int MENU_NONE = 0;
constexpr int MENU_BUTTON = 1;
constexpr int MENU_CHECKBOX = 3;
constexpr int MENU_RADIO = 6;

constexpr int MENU_DEMO = 4;        // index of the "Demo" button
constexpr int MENU_DIE = 5;         // index of the "Die" button
constexpr int MENU_FULLSCREEN = 6;  // index of the full-screen check box
constexpr int MENU_MUSIC = 7;       // index of the music check box

struct MenuComponent {
    int selected;  // radio chosen, check box ticked, button pressed
    int visible;   // drawn and clickable
    int x, y, width, height;  // menu pixels from the lower-left corner
    int type;                 // MENU_NONE, MENU_BUTTON, MENU_CHECKBOX or MENU_RADIO
    int group;                // radio group
    int textAlignment;        // 0 left, 1 centred, 2 right
    int clickX, clickY;       // mouse position of the last press or key event over it
    char *text;               // own copy of the label
};

// Sets the components to their defaults and clears the menu state.
void menuInit();
// Runs the menu until the viewer decides; hands the choices over and returns 1, or returns 0 when the
// viewer quit (SDL is shut down; the caller ends the process).
int menuDraw();
// Returns component i (0 to 7), or null outside that range.
MenuComponent *menuGetComponent(int i);
// Toggles a check box; selects anything else, a radio button deselecting the others of its group.
void menuSelectComponent(MenuComponent *component);
// Replaces a component's label; a radio button's text must read as a resolution, else it is disabled.
void menuSetComponentText(MenuComponent *component, const char *text);
// Reads "<WIDTH>x<HEIGHT>" (up to 15 characters, both 1 to 9999); 1 when the whole text is one.
int menuParseResolution(const char *text, int *width, int *height);

// Checks the resolution choices against a display's mode list (largest first, null-terminated, null,
// or SDL's every-mode answer) and replaces the ones the display lacks; then replaces (or hides, with
// nothing left to offer) every choice larger than the display (size 0: unknown) and every second one
// of a resolution shown twice.
void menuValidateModes(SDL_Rect **modes, int displayWidth, int displayHeight);
// Opens the menu window: SDL video, validation against the display's modes, font lists; -1 on failure.
int menuOpenWindow();
// Draws the components into the back buffer.
void menuRenderFrame();
// Handles every queued event; 1 once the viewer has decided.
int menuHandleEvents();
// Runs the opened menu window frame by frame until the viewer decides; 1 to start the demo, 0 to quit.
int menuRun();
// Hands the choices over: full screen, music and the first selected resolution to the window and sound.
void menuApplyChoices();
// Deletes the font lists of the menu window.
void menuCloseWindow();
