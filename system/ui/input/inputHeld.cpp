#include "system/ui/input/inputHeld.h"

#include <SDL/SDL.h>

#include <cstring>

namespace {

struct NamedKey {
    const char *name;
    SDLKey key;
};

const NamedKey NAMED_KEYS[] = {
    {"up", SDLK_UP},         {"down", SDLK_DOWN},       {"left", SDLK_LEFT},   {"right", SDLK_RIGHT},
    {"space", SDLK_SPACE},   {"shift", SDLK_LSHIFT},    {"ctrl", SDLK_LCTRL},  {"pageup", SDLK_PAGEUP},
    {"pagedown", SDLK_PAGEDOWN},
};

}  // namespace

int inputHeldKeyCode(const char *name)
{
    if (!name) {
        return -1;
    }
    for (const NamedKey &named : NAMED_KEYS) {
        if (strcmp(name, named.name) == 0) {
            return named.key;
        }
    }
    if (name[0] != '\0' && name[1] == '\0' && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
        return name[0];  // SDL's keys of letters and digits are their characters
    }
    return -1;
}

int inputHeldKey(int code)
{
    int count = 0;
    Uint8 *keys = SDL_GetKeyState(&count);
    if (!keys || code < 0 || code >= count) {
        return 0;
    }
    if (code == SDLK_LSHIFT || code == SDLK_LCTRL) {
        // Either of the pair counts.
        return keys[code] || keys[code == SDLK_LSHIFT ? SDLK_RSHIFT : SDLK_RCTRL] ? 1 : 0;
    }
    return keys[code] ? 1 : 0;
}

void inputHeldMouse(int *x, int *y, int *buttons)
{
    Uint8 state = SDL_GetMouseState(x, y);
    *buttons = ((state & SDL_BUTTON(SDL_BUTTON_LEFT)) ? 1 : 0) | ((state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) ? 2 : 0) |
               ((state & SDL_BUTTON(SDL_BUTTON_RIGHT)) ? 4 : 0);
}

int inputHeldAny()
{
    int count = 0;
    Uint8 *keys = SDL_GetKeyState(&count);
    for (int i = 0; keys && i < count; i++) {
        if (keys[i]) {
            return 1;
        }
    }
    return SDL_GetMouseState(nullptr, nullptr) != 0;
}
