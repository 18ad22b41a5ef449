#include "system/ui/input/inputHeld.h"

#include <SDL/SDL.h>

#include <cstring>

namespace {

struct NamedKey {
    const char *name;
    int key, otherKey;  // SDL keys that count as this one (otherKey 0 for none)
};

// NOTE: letters and digits follow, as SDL's keys of them are their characters on every platform.
const NamedKey NAMED_KEYS[] = {
    {"up", SDLK_UP, 0},           {"down", SDLK_DOWN, 0},        {"left", SDLK_LEFT, 0},
    {"right", SDLK_RIGHT, 0},     {"space", SDLK_SPACE, 0},      {"shift", SDLK_LSHIFT, SDLK_RSHIFT},
    {"ctrl", SDLK_LCTRL, SDLK_RCTRL}, {"pageup", SDLK_PAGEUP, 0}, {"pagedown", SDLK_PAGEDOWN, 0},
};
constexpr int NAMED_COUNT = (int)(sizeof(NAMED_KEYS) / sizeof(NAMED_KEYS[0]));
constexpr int LETTERS = 26, DIGITS = 10;
constexpr int KEY_COUNT = NAMED_COUNT + LETTERS + DIGITS;

struct {
    unsigned char down[KEY_COUNT];
} held;

// The index of an SDL key, or -1 for one without a name.
int indexOfKey(int key)
{
    for (int i = 0; i < NAMED_COUNT; i++) {
        if (key == NAMED_KEYS[i].key || (NAMED_KEYS[i].otherKey && key == NAMED_KEYS[i].otherKey)) {
            return i;
        }
    }
    if (key >= 'a' && key <= 'z') {
        return NAMED_COUNT + (key - 'a');
    }
    if (key >= '0' && key <= '9') {
        return NAMED_COUNT + LETTERS + (key - '0');
    }
    return -1;
}

}  // namespace

int inputHeldKeyCode(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < NAMED_COUNT; i++) {
        if (strcmp(name, NAMED_KEYS[i].name) == 0) {
            return i;
        }
    }
    if (name[0] != '\0' && name[1] == '\0') {
        return indexOfKey(name[0]);
    }
    return -1;
}

int inputHeldKey(int code)
{
    return code >= 0 && code < KEY_COUNT ? held.down[code] : 0;
}

void inputHeldNote(int sdlKey, int down)
{
    int index = indexOfKey(sdlKey);
    if (index >= 0) {
        // NOTE: either key of a pair (left and right shift) presses and releases the one name.
        held.down[index] = down ? 1 : 0;
    }
}

void inputHeldClear()
{
    memset(held.down, 0, sizeof(held.down));
}

void inputHeldMouse(int *x, int *y, int *buttons)
{
    Uint8 state = SDL_GetMouseState(x, y);
    *buttons = ((state & SDL_BUTTON(SDL_BUTTON_LEFT)) ? 1 : 0) | ((state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) ? 2 : 0) |
               ((state & SDL_BUTTON(SDL_BUTTON_RIGHT)) ? 4 : 0);
}

int inputHeldAny()
{
    for (int i = 0; i < KEY_COUNT; i++) {
        if (held.down[i]) {
            return 1;
        }
    }
    return SDL_GetMouseState(nullptr, nullptr) != 0;
}
