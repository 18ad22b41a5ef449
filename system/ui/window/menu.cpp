#include "system/ui/window/menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "system/audio/sound.h"
#include "system/debug/debug.h"
#include "system/graphics/font/fontData.h"
#include "system/graphics/glState.h"
#include "system/graphics/pixelStore.h"
#include "system/timer/stopSignal.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

constexpr int MENU_FONT_LISTS = 128;      // display lists: one per character code below 128
constexpr int MENU_GLYPH_ADVANCE = 10;    // pixels from one character to the next
constexpr int MENU_GLYPH_ORIGIN_Y = 2;    // pixels of a glyph below the baseline
constexpr int MENU_RESOLUTION_DIGITS = 4; // digits of a width or a height
constexpr unsigned MENU_FRAME_SLEEP_MS = 1;
constexpr float MENU_GREY = 0.6f;         // widgets
constexpr float MENU_BACKGROUND = 0.8f;   // window
constexpr float MENU_INSET = 0.2f;        // of a box: the tick's inset and the cross's line width

// The defaults of the eight components, in their fixed order.
struct MenuDefault {
    int type, x, y, width, height;
    const char *text;
    int selected, textAlignment;
};

static const MenuDefault MENU_DEFAULTS[] = {
    {MENU_RADIO, 10, 100, 15, 15, "800x600", 0, 0},
    {MENU_RADIO, 10, 80, 15, 15, "1024x768", 0, 0},
    {MENU_RADIO, 10, 60, 15, 15, "1280x720", 0, 0},
    {MENU_RADIO, 10, 40, 15, 15, "1920x1080", 1, 0},
    {MENU_BUTTON, 10, 10, 60, 25, "Demo", 0, 1},
    {MENU_BUTTON, 80, 10, 60, 25, "Die", 0, 1},
    {MENU_CHECKBOX, 160, 100, 15, 15, "fullscreen", 1, 0},
    {MENU_CHECKBOX, 160, 80, 15, 15, "music", 1, 0},
};
static_assert(sizeof(MENU_DEFAULTS) / sizeof(MENU_DEFAULTS[0]) == MENU_COMPONENT_COUNT, "one default per component");

// Resolutions offered in place of a choice the display cannot show when SDL lists no modes, largest first.
static const SDL_Rect COMMON_RESOLUTIONS[] = {
    {0, 0, 3840, 2160}, {0, 0, 2560, 1440}, {0, 0, 1920, 1200}, {0, 0, 1920, 1080}, {0, 0, 1680, 1050},
    {0, 0, 1600, 900},  {0, 0, 1440, 900},  {0, 0, 1366, 768},  {0, 0, 1280, 1024}, {0, 0, 1280, 800},
    {0, 0, 1280, 720},  {0, 0, 1024, 768},  {0, 0, 800, 600},   {0, 0, 640, 480},
};
constexpr int COMMON_RESOLUTION_COUNT = sizeof(COMMON_RESOLUTIONS) / sizeof(COMMON_RESOLUTIONS[0]);
static_assert(COMMON_RESOLUTION_COUNT == 14, "the common resolutions are listed");

static struct {
    MenuComponent components[MENU_COMPONENT_COUNT] = {};
    int menuDone = 0;
    int menuHeld = 0;
    int menuHoverIndex = -1;
    int decision = -1;  // MENU_DEMO or MENU_DIE once the viewer has decided
    int mouseX = 0, mouseY = 0;
    GLuint fontBase = 0;
} menu;

int menuParseResolution(const char *text, int *width, int *height)
{
    if (!text || strlen(text) > (size_t)MENU_RESOLUTION_TEXT_MAX) {
        return 0;
    }
    int values[2] = {0, 0};
    const char *p = text;
    for (int part = 0; part < 2; part++) {
        int digits = 0;
        while (*p >= '0' && *p <= '9' && digits < MENU_RESOLUTION_DIGITS) {
            values[part] = values[part] * 10 + (*p++ - '0');
            digits++;
        }
        if (digits == 0 || values[part] == 0 || *p != (part == 0 ? 'x' : '\0')) {
            return 0;
        }
        p++;
    }
    *width = values[0];
    *height = values[1];
    return 1;
}

// Returns 1 when component i is a usable resolution choice: a visible radio button with a valid text.
static int resolutionUsable(int i, int *width, int *height)
{
    const MenuComponent *c = &menu.components[i];
    return c->type == MENU_RADIO && c->visible && menuParseResolution(c->text, width, height);
}

void menuInit()
{
    for (int i = 0; i < MENU_COMPONENT_COUNT; i++) {
        free(menu.components[i].text);
        const MenuDefault &d = MENU_DEFAULTS[i];
        MenuComponent *c = &menu.components[i];
        *c = {};
        c->visible = 1;
        c->type = d.type;
        c->x = d.x;
        c->y = d.y;
        c->width = d.width;
        c->height = d.height;
        c->selected = d.selected;
        c->textAlignment = d.textAlignment;
        c->text = strdup(d.text);
        engineAssert(c->text);
    }
    menu.menuDone = 0;
    menu.menuHeld = 0;
    menu.menuHoverIndex = -1;
    menu.decision = -1;
    menu.mouseX = menu.mouseY = 0;
}

MenuComponent *menuGetComponent(int i)
{
    return i >= 0 && i < MENU_COMPONENT_COUNT ? &menu.components[i] : nullptr;
}

void menuSelectComponent(MenuComponent *component)
{
    engineAssert(component);
    if (component->type == MENU_CHECKBOX) {
        component->selected = !component->selected;
        return;
    }
    component->selected = 1;
    if (component->type != MENU_RADIO) {
        return;
    }
    for (MenuComponent &other : menu.components) {
        if (&other != component && other.type == MENU_RADIO && other.group == component->group) {
            other.selected = 0;
        }
    }
}

void menuSetComponentText(MenuComponent *component, const char *text)
{
    engineAssert(component);
    int width = 0, height = 0;
    if (component->type == MENU_RADIO && !menuParseResolution(text, &width, &height)) {
        debugLog(LOG_ERROR,
                 "Menu resolution '%.*s' refused: not <WIDTH>x<HEIGHT> of up to %d characters; choice '%s' disabled",
                 64, text ? text : "(null)", MENU_RESOLUTION_TEXT_MAX, component->text ? component->text : "");
        component->visible = 0;
        return;
    }
    char *copy = strdup(text ? text : "");
    engineAssert(copy);
    free(component->text);
    component->text = copy;
    if (component->type == MENU_RADIO) {
        component->visible = 1;
    }
}

// Returns 1 when the radio buttons after b (already checked) hold the same resolution as b.
static int resolutionHandled(int b)
{
    int width = 0, height = 0, otherWidth = 0, otherHeight = 0;
    resolutionUsable(b, &width, &height);
    for (int other = b + 1; other < MENU_RESOLUTION_COUNT; other++) {
        if (resolutionUsable(other, &otherWidth, &otherHeight) && otherWidth == width && otherHeight == height) {
            return 1;
        }
    }
    return 0;
}

// Returns 1 when a mode from index first on has the resolution of radio button b.
static int resolutionOffered(SDL_Rect **modes, int first, int b)
{
    int width = 0, height = 0;
    resolutionUsable(b, &width, &height);
    for (int k = first; modes[k]; k++) {
        if (modes[k]->w == width && modes[k]->h == height) {
            return 1;
        }
    }
    return 0;
}

// NOTE: the buttons are matched from the last to the first against the modes from the largest
// down; a display with fewer modes than buttons leaves the remaining buttons as they are.
static void matchModes(SDL_Rect **modes)
{
    int maxWidth = 0, maxHeight = 0;
    for (int i = 0; i < MENU_RESOLUTION_COUNT; i++) {
        int width = 0, height = 0;
        if (resolutionUsable(i, &width, &height)) {
            maxWidth = width > maxWidth ? width : maxWidth;
            maxHeight = height > maxHeight ? height : maxHeight;
        }
    }
    debugLog(LOG_PLAIN, "Maximum dimensions: %dx%d", maxWidth, maxHeight);
    if (modes == (SDL_Rect **)-1) {
        debugLog(LOG_PLAIN, "All fullscreen resolutions supported");
        return;
    }
    for (int i = 0; i < MENU_RESOLUTION_COUNT; i++) {
        if (!modes || !modes[i]) {
            debugLog(LOG_PLAIN, "The display offers %d modes; the other resolutions are kept", i);
            return;
        }
        int b = MENU_RESOLUTION_COUNT - 1 - i, width = 0, height = 0;
        if (!resolutionUsable(b, &width, &height) || modes[i]->w > maxWidth || modes[i]->h > maxHeight) {
            continue;
        }
        int duplicate = i > 0 && resolutionHandled(b);
        if (!duplicate && resolutionOffered(modes, i, b)) {
            continue;
        }
        char text[32];
        snprintf(text, sizeof(text), "%dx%d", modes[i]->w, modes[i]->h);
        if (duplicate) {
            debugLog(LOG_PLAIN, "Changing resolution '%s' to '%s'", menu.components[b].text, text);
        } else {
            debugLog(LOG_PLAIN, "Not supported resolution '%s'! Changing resolution to '%s'", menu.components[b].text,
                     text);
        }
        menuSetComponentText(&menu.components[b], text);
    }
}

// Returns 1 when another usable radio button than b shows width x height.
static int resolutionListed(int b, int width, int height)
{
    for (int other = 0; other < MENU_RESOLUTION_COUNT; other++) {
        int w = 0, h = 0;
        if (other != b && resolutionUsable(other, &w, &h) && w == width && h == height) {
            return 1;
        }
    }
    return 0;
}

// Returns 1 when width x height fits the display (of unknown size when 0).
static int fitsDisplay(int width, int height, int displayWidth, int displayHeight)
{
    return displayWidth <= 0 || displayHeight <= 0 || (width <= displayWidth && height <= displayHeight);
}

// Gives radio button b the first candidate that fits the display and is not listed yet, or hides it.
// The candidates are the display's modes, or without a list its own size and the common resolutions.
static void replaceChoice(int b, SDL_Rect **modes, int displayWidth, int displayHeight, const char *why)
{
    std::vector<SDL_Rect> candidates;
    if (modes && modes != (SDL_Rect **)-1) {
        for (int k = 0; modes[k]; k++) {
            candidates.push_back(*modes[k]);
        }
    } else {
        if (displayWidth > 0 && displayHeight > 0) {
            candidates.push_back({0, 0, (Uint16)displayWidth, (Uint16)displayHeight});
        }
        candidates.insert(candidates.end(), COMMON_RESOLUTIONS, COMMON_RESOLUTIONS + COMMON_RESOLUTION_COUNT);
    }
    for (const SDL_Rect &candidate : candidates) {
        if (candidate.w > 0 && candidate.h > 0 && fitsDisplay(candidate.w, candidate.h, displayWidth, displayHeight) &&
            !resolutionListed(b, candidate.w, candidate.h)) {
            char text[32];
            snprintf(text, sizeof(text), "%dx%d", candidate.w, candidate.h);
            debugLog(LOG_PLAIN, "Resolution '%s' %s: changed to '%s'", menu.components[b].text, why, text);
            menuSetComponentText(&menu.components[b], text);
            return;
        }
    }
    debugLog(LOG_PLAIN, "Resolution '%s' %s: the choice is hidden", menu.components[b].text, why);
    menu.components[b].visible = 0;
}

// Replaces the choices larger than the display in either dimension, then any choice shown twice
// (the one not selected goes); a hidden selected choice hands the selection to the largest left.
static void fitChoices(SDL_Rect **modes, int displayWidth, int displayHeight)
{
    char why[64];
    snprintf(why, sizeof(why), "is larger than the display (%dx%d)", displayWidth, displayHeight);
    for (int b = 0; b < MENU_RESOLUTION_COUNT; b++) {
        int width = 0, height = 0;
        if (resolutionUsable(b, &width, &height) && !fitsDisplay(width, height, displayWidth, displayHeight)) {
            replaceChoice(b, modes, displayWidth, displayHeight, why);
        }
    }
    for (int b = 0; b < MENU_RESOLUTION_COUNT; b++) {
        for (int other = b + 1; other < MENU_RESOLUTION_COUNT; other++) {
            int w = 0, h = 0, otherW = 0, otherH = 0;
            if (resolutionUsable(b, &w, &h) && resolutionUsable(other, &otherW, &otherH) && w == otherW &&
                h == otherH) {
                replaceChoice(menu.components[other].selected ? b : other, modes, displayWidth, displayHeight,
                              "is listed twice");
            }
        }
    }
    int selected = -1, largest = -1;
    long largestArea = 0;
    for (int b = 0; b < MENU_RESOLUTION_COUNT; b++) {
        int width = 0, height = 0;
        if (resolutionUsable(b, &width, &height)) {
            selected = menu.components[b].selected ? b : selected;
            if ((long)width * height > largestArea) {
                largest = b;
                largestArea = (long)width * height;
            }
        }
    }
    if (selected < 0 && largest >= 0) {
        menuSelectComponent(&menu.components[largest]);
    }
}

void menuValidateModes(SDL_Rect **modes, int displayWidth, int displayHeight)
{
    matchModes(modes);
    fitChoices(modes, displayWidth, displayHeight);
}

// Checks the choices against the display's full-screen modes, or its windowed ones without any.
static void setValidMenuScreenModes()
{
    SDL_Rect **modes = SDL_ListModes(nullptr, SDL_FULLSCREEN | SDL_OPENGL);
    if (!modes) {
        debugLog(LOG_WARNING, "Fullscreen resolutions are not supported!");
        menu.components[MENU_FULLSCREEN].selected = 0;
        menu.components[MENU_FULLSCREEN].visible = 0;
        modes = SDL_ListModes(nullptr, SDL_OPENGL);
        if (!modes) {
            debugLog(LOG_ERROR, "No screen resolutions available!");
        }
    }
    // NOTE: the largest mode is the display's own size; without a list, SDL tells the desktop's size
    // as the current one only while no video mode is set (a window of this process would be told instead).
    int displayWidth = 0, displayHeight = 0;
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (modes && modes != (SDL_Rect **)-1 && modes[0]) {
        displayWidth = modes[0]->w;
        displayHeight = modes[0]->h;
    } else if (info && !SDL_GetVideoSurface()) {
        displayWidth = info->current_w;
        displayHeight = info->current_h;
    }
    menuValidateModes(modes, displayWidth, displayHeight);
}

// Builds one display list per character code from the built-in font.
static void buildFontLists()
{
    menu.fontBase = glGenLists(MENU_FONT_LISTS);
    PixelState saved;
    pixelStateBegin(&saved);
    for (int code = FONT_FIRST_CHARACTER; code <= FONT_LAST_CHARACTER; code++) {
        glStateNewList(menu.fontBase + code, GL_COMPILE);
        glBitmap(FONT_BITMAP_COLUMNS, FONT_BITMAP_ROWS, 0, MENU_GLYPH_ORIGIN_Y, MENU_GLYPH_ADVANCE, 0,
                 &FONT_BITMAP[(code - FONT_FIRST_CHARACTER) * FONT_BITMAP_ROWS]);
        glStateEndList();
    }
    pixelStateEnd(&saved);
}

int menuOpenWindow()
{
    SDL_putenv((char *)"SDL_VIDEO_CENTERED=1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        debugLog(LOG_ERROR, "Couldn't initialize SDL video for the menu: %s", SDL_GetError());
        return -1;
    }
    setValidMenuScreenModes();
    SDL_WM_SetCaption(MENU_CAPTION, nullptr);
    if (!SDL_SetVideoMode(MENU_WIDTH, MENU_HEIGHT, 0, SDL_OPENGL)) {
        debugLog(LOG_ERROR, "Couldn't open the menu window: %s", SDL_GetError());
        return -1;
    }
    glStateInit();  // a new context: nothing about its state is known
    buildFontLists();
    // NOTE: a window that had a GL context before keeps its old drawable size until a swap.
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapBuffers();
    menu.menuDone = 0;
    menu.decision = -1;
    return 0;
}

void menuCloseWindow()
{
    if (menu.fontBase) {
        glDeleteLists(menu.fontBase, MENU_FONT_LISTS);
        menu.fontBase = 0;
    }
    // NOTE: the demo window may keep this GL context; leave it with the driver's defaults.
    glClearColor(0, 0, 0, 0);
    glStateBlendFunc(GL_ONE, GL_ZERO);
    glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
    glStateEnable(GL_DEPTH_TEST, 0);
    glStateInit();
}

// Fills the box x0, y0 to x1, y1 with the current colour.
static void fillBox(float x0, float y0, float x1, float y1)
{
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// Draws a component's label in black, placed by its alignment in w pixels, offset by dx, dy.
static void menuDrawText(const MenuComponent *c, int dx, int dy, int w)
{
    if (!c->text || !menu.fontBase) {
        return;
    }
    int length = (int)strlen(c->text);
    int cells = w / MENU_GLYPH_ADVANCE;
    int shown = cells < length ? cells : length;
    int textX = c->x + 3;
    if (c->textAlignment == 1) {
        textX = c->x + (cells - shown) * 5;
    } else if (c->textAlignment == 2) {
        textX = c->x + (cells - shown) * 10;
    }
    glColor3f(0, 0, 0);
    glRasterPos2i(dx + textX, dy + c->y + c->height / 2 - 5);
    for (int i = 0; i < length; i++) {
        unsigned char code = (unsigned char)c->text[i];
        if (code < MENU_FONT_LISTS) {
            glStateCallList(menu.fontBase + code);
        }
    }
}

// Draws one component: its box, its mark when selected, and its label.
static void menuDrawComponent(const MenuComponent *c)
{
    if (!c->visible || c->type == MENU_NONE) {
        return;
    }
    float x0 = (float)c->x, y0 = (float)c->y, x1 = x0 + c->width, y1 = y0 + c->height;
    float insetX = c->width * MENU_INSET, insetY = c->height * MENU_INSET;
    glColor3f(MENU_GREY, MENU_GREY, MENU_GREY);
    fillBox(x0, y0, x1, y1);
    if (c->type == MENU_BUTTON) {
        menuDrawText(c, 0, 1, c->width);
        return;
    }
    glColor3f(0, 0, 0);
    if (c->selected && c->type == MENU_CHECKBOX) {
        glStateLineWidth(c->width * MENU_INSET);
        glBegin(GL_LINES);
        glVertex2f(x0 + insetX, y0 + insetY);
        glVertex2f(x1 - insetX, y1 - insetY);
        glVertex2f(x0 + insetX, y1 - insetY);
        glVertex2f(x1 - insetX, y0 + insetY);
        glEnd();
        glStateLineWidth(1);
    } else if (c->selected && c->type == MENU_RADIO) {
        fillBox(x0 + insetX, y0 + insetY, x1 - insetX, y1 - insetY);
    }
    menuDrawText(c, c->width, 0, 100);
}

void menuRenderFrame()
{
    glViewport(0, 0, MENU_WIDTH, MENU_HEIGHT);
    glStateEnable(GL_LINE_SMOOTH, 1);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glClearColor(MENU_BACKGROUND, MENU_BACKGROUND, MENU_BACKGROUND, MENU_BACKGROUND);
    glStateLineWidth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glStateEnable(GL_BLEND, 1);
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStateEnable(GL_TEXTURE_2D, 0);
    glStateEnable(GL_DEPTH_TEST, 0);
    glStateMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, MENU_WIDTH, 0, MENU_HEIGHT, 0, 1);
    glStateMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    for (const MenuComponent &c : menu.components) {
        menuDrawComponent(&c);
    }
    glStateMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glStateMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glStateEnable(GL_DEPTH_TEST, 1);
    glStateEnable(GL_BLEND, 0);
    glStateEnable(GL_LINE_SMOOTH, 0);
}

// Returns the first visible component whose box holds the mouse (edges included), or -1.
static int componentUnderMouse()
{
    for (int i = 0; i < MENU_COMPONENT_COUNT; i++) {
        const MenuComponent *c = &menu.components[i];
        if (c->visible && c->type != MENU_NONE && menu.mouseX >= c->x && menu.mouseX <= c->x + c->width &&
            menu.mouseY >= c->y && menu.mouseY <= c->y + c->height) {
            return i;
        }
    }
    return -1;
}

// Ends the menu with a decision: MENU_DEMO or MENU_DIE.
static void decide(int index)
{
    menuSelectComponent(&menu.components[index]);
    menu.decision = index;
    menu.menuDone = 1;
}

// A button press (or a key) over the component found: the left button selects it.
static void handlePress(int found, int leftButton)
{
    if (found >= 0) {
        MenuComponent *c = &menu.components[found];
        c->clickX = menu.mouseX;
        c->clickY = menu.mouseY;
        if (leftButton && !menu.menuHeld) {
            menuSelectComponent(c);
            if (c->type != MENU_CHECKBOX && c->type != MENU_RADIO) {
                menu.decision = found == MENU_DIE ? MENU_DIE : MENU_DEMO;
                menu.menuDone = 1;
            }
            menu.menuHeld = 1;
        }
    }
    menu.menuHoverIndex = found;
}

// A button release: a held button springs back.
static void handleRelease()
{
    if (!menu.menuHeld) {
        return;
    }
    int hover = menu.menuHoverIndex;
    if (hover >= 0 && menu.components[hover].type != MENU_CHECKBOX && menu.components[hover].type != MENU_RADIO) {
        menu.components[hover].selected = 0;
    }
    menu.menuHeld = 0;
}

// Handles one event.
static void handleEvent(const SDL_Event &event)
{
    // NOTE: a button event carries where it happened; the mouse may have moved on since.
    int x = 0, y = 0;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        x = event.button.x;
        y = event.button.y;
    } else {
        SDL_GetMouseState(&x, &y);
    }
    menu.mouseX = x;
    menu.mouseY = MENU_HEIGHT - y;
    int found = componentUnderMouse();
    int quit = event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
    if (quit) {
        debugLog(LOG_PLAIN, "User requested quit in the menu");
        decide(MENU_DIE);
    } else if (event.type == SDL_KEYDOWN) {
        if (event.key.keysym.sym == SDLK_RETURN) {
            decide(MENU_DEMO);
        }
        handlePress(found, 0);
    } else if (event.type == SDL_MOUSEBUTTONDOWN) {
        handlePress(found, event.button.button == SDL_BUTTON_LEFT);
    } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT) {
        handleRelease();
    }
}

int menuHandleEvents()
{
    SDL_PumpEvents();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
    if (stopSignalReceived() && !menu.menuDone) {
        decide(MENU_DIE);
    }
    return menu.menuDone;
}

int menuRun()
{
    int shown = 0;
    while (!menu.menuDone) {
        timerSleep(MENU_FRAME_SLEEP_MS);
        menuRenderFrame();
        menuHandleEvents();
        SDL_GL_SwapBuffers();
        if (!shown) {
            debugLog(LOG_PLAIN, "Start-up menu shown.");
            shown = 1;
        }
    }
    return menu.decision == MENU_DEMO;
}

void menuApplyChoices()
{
    windowSetFullscreen(menu.components[MENU_FULLSCREEN].selected);
    soundMute(!menu.components[MENU_MUSIC].selected);
    for (int i = 0; i < MENU_RESOLUTION_COUNT; i++) {
        int width = 0, height = 0;
        if (menu.components[i].selected && resolutionUsable(i, &width, &height)) {
            windowSetDimensions(width, height);
            debugLog(LOG_PLAIN, "Menu choice: %dx%d, fullscreen %d, music %d", width, height,
                     menu.components[MENU_FULLSCREEN].selected, menu.components[MENU_MUSIC].selected);
            return;
        }
    }
    debugLog(LOG_WARNING, "No resolution chosen in the menu: the window keeps %dx%d", windowGetWidth(),
             windowGetHeight());
}

int menuDraw()
{
    debugLog(LOG_PLAIN, "SDL menu initialization...");
    if (menuOpenWindow() != 0) {
        debugLog(LOG_ERROR, "The menu can't open its window: the demo starts with the current settings");
        return 1;
    }
    int start = menuRun();
    menuCloseWindow();
    if (!start) {
        SDL_Quit();
        return 0;
    }
    menuApplyChoices();
    for (MenuComponent &c : menu.components) {
        free(c.text);
        c.text = nullptr;
    }
    glColor3f(1, 1, 1);
    return 1;
}
