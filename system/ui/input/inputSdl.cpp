#include "system/ui/input/inputSdl.h"

#include <SDL/SDL.h>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/player/frameTimes.h"
#include "system/player/player.h"
#include "system/player/timeline.h"
#include "system/player/trackEditor.h"
#include "system/timer/loop.h"
#include "system/timer/stopSignal.h"
#include "system/timer/timer.h"
#include "system/ui/input/inputHeld.h"
#include "system/ui/input/inputPlatform.h"
#include "system/ui/window/window.h"

constexpr float KEY_DEBOUNCE_SECONDS = 0.2f;     // z, Delete, F1, F2
constexpr float RETURN_DEBOUNCE_SECONDS = 0.25f;
constexpr float MOUSE_DEBOUNCE_SECONDS = 0.1f;
constexpr float SEEK_STEP_SECONDS = 1.0f;
constexpr int DEFERRED_KEYS = 32;  // tool keys pressed while the demo loads, applied when it has loaded

enum Debounced { DEBOUNCE_RETURN, DEBOUNCE_Z, DEBOUNCE_DELETE, DEBOUNCE_F1, DEBOUNCE_F2, DEBOUNCE_MOUSE, DEBOUNCE_COUNT };

// A tool key pressed while the demo loads, with the modifiers held then.
struct DeferredKey {
    SDLKey key;
    unsigned char shiftHeld, ctrlHeld;
};

static struct {
    InputState state;
    DeferredKey deferred[DEFERRED_KEYS] = {};
    int deferredCount = 0;
    int deferredDropped = 0;  // keys beyond DEFERRED_KEYS in this load (named once)
    float lastAccept[DEBOUNCE_COUNT] = {};  // demo seconds
    float now = 0;                          // demo time sampled at the start of the call
    int pointerKnown = 0;                   // an event told where the pointer is
    int pointerX = 0, pointerY = 0;         // window pixels from the top left, as the events told it
} input;

// Accepts a debounced control when its interval has passed since the last accepted one.
static int debounce(Debounced control, float interval)
{
    if (input.now > input.lastAccept[control] + interval) {
        input.lastAccept[control] = input.now;
        return 1;
    }
    return 0;
}

// Applies the tool-mode Ctrl combinations and the overlay toggle.
static void handleToolKey(SDLKey key)
{
    InputState *state = &input.state;
    if (key == SDLK_TAB) {
        state->logOverlayShown = !state->logOverlayShown;
        playerSetMessageDisplay(state->logOverlayShown);
        return;
    }
    if (!state->ctrlHeld) {
        return;
    }
    switch (key) {
    case SDLK_1:
        timerMoveTime(-SEEK_STEP_SECONDS);
        playerForceRedraw();
        break;
    case SDLK_2:
        timerMoveTime(SEEK_STEP_SECONDS);
        playerForceRedraw();
        break;
    case SDLK_3:
        timerPause();
        break;
    case SDLK_4:
        timelineToggle();
        break;
    case SDLK_5:
        playerRequestRefresh(state->shiftHeld ? 1 : 0);
        break;
    case SDLK_6:
        frameTimesToggleView();
        playerForceRedraw();
        break;
    case SDLK_HOME:
        timerSetTime(0.0f);
        playerForceRedraw();
        break;
    case SDLK_7:
        loopSetStart(timerGetTime());
        break;
    case SDLK_8:
        loopSetEnd(timerGetTime());
        break;
    case SDLK_9:
        loopClear();
        break;
    default:
        break;
    }
}

// The track editor's name for a key, and the character of a printable one.
static TrackEditorKey trackEditorKeyOf(SDLKey key, int *character)
{
    static const struct {
        SDLKey sdl;
        TrackEditorKey key;
    } NAMED[] = {
        {SDLK_UP, TRACK_EDITOR_KEY_UP}, {SDLK_DOWN, TRACK_EDITOR_KEY_DOWN}, {SDLK_LEFT, TRACK_EDITOR_KEY_LEFT},
        {SDLK_RIGHT, TRACK_EDITOR_KEY_RIGHT}, {SDLK_PAGEUP, TRACK_EDITOR_KEY_PAGE_UP},
        {SDLK_PAGEDOWN, TRACK_EDITOR_KEY_PAGE_DOWN}, {SDLK_HOME, TRACK_EDITOR_KEY_HOME},
        {SDLK_END, TRACK_EDITOR_KEY_END}, {SDLK_RETURN, TRACK_EDITOR_KEY_ENTER}, {SDLK_KP_ENTER, TRACK_EDITOR_KEY_ENTER},
        {SDLK_ESCAPE, TRACK_EDITOR_KEY_ESCAPE}, {SDLK_DELETE, TRACK_EDITOR_KEY_DELETE},
        {SDLK_BACKSPACE, TRACK_EDITOR_KEY_BACKSPACE}, {SDLK_SPACE, TRACK_EDITOR_KEY_SPACE},
        {SDLK_KP_PLUS, TRACK_EDITOR_KEY_PLUS}, {SDLK_PLUS, TRACK_EDITOR_KEY_PLUS}, {SDLK_EQUALS, TRACK_EDITOR_KEY_PLUS},
        {SDLK_KP_MINUS, TRACK_EDITOR_KEY_MINUS}, {SDLK_MINUS, TRACK_EDITOR_KEY_MINUS},
    };
    for (const auto &named : NAMED) {
        if (named.sdl == key) {
            return named.key;
        }
    }
    if (key >= SDLK_KP0 && key <= SDLK_KP9) {
        *character = '0' + (key - SDLK_KP0);
        return TRACK_EDITOR_KEY_CHARACTER;
    }
    if (key == SDLK_KP_PERIOD) {
        *character = '.';
        return TRACK_EDITOR_KEY_CHARACTER;
    }
    if (key > SDLK_SPACE && key < SDLK_DELETE) {
        *character = (int)key;
        return TRACK_EDITOR_KEY_CHARACTER;
    }
    return TRACK_EDITOR_KEY_NONE;
}

// Hands a key to the shown track editor; 1 when it used it.
static int handleTrackEditorKey(SDLKey key)
{
    int character = 0;
    TrackEditorKey named = trackEditorKeyOf(key, &character);
    if (named == TRACK_EDITOR_KEY_NONE || !trackEditorIsShown()) {
        return 0;
    }
    return trackEditorKey(named, character, input.state.shiftHeld, input.state.ctrlHeld);
}

// Applies a key's tool-mode meaning (the track editor's keys, then the Ctrl combinations); 1 when the
// track editor took it.
static int applyToolKey(SDLKey key)
{
    if (input.state.ctrlHeld && key == SDLK_e) {
        trackEditorToggle();
        return 1;
    }
    if (handleTrackEditorKey(key)) {
        return 1;
    }
    handleToolKey(key);
    return 0;
}

// Keeps a tool key pressed while the demo loads for when it has loaded: seeks, rebuilds and edits do
// not act on a half-loaded demo.
static void deferToolKey(SDLKey key)
{
    if (input.deferredCount >= DEFERRED_KEYS) {
        if (!input.deferredDropped) {
            debugLog(LOG_ERROR, "More than %d keys pressed while loading: the later ones are dropped", DEFERRED_KEYS);
        }
        input.deferredDropped = 1;
        return;
    }
    input.deferred[input.deferredCount++] = {key, input.state.shiftHeld, input.state.ctrlHeld};
}

// Applies the tool keys pressed while the demo loaded, in order, with the modifiers held then.
static void applyDeferredKeys()
{
    InputState *state = &input.state;
    unsigned char shift = state->shiftHeld, ctrl = state->ctrlHeld;
    for (int i = 0; i < input.deferredCount; i++) {
        state->shiftHeld = input.deferred[i].shiftHeld;
        state->ctrlHeld = input.deferred[i].ctrlHeld;
        applyToolKey(input.deferred[i].key);
    }
    state->shiftHeld = shift;
    state->ctrlHeld = ctrl;
    input.deferredCount = 0;
    input.deferredDropped = 0;
}

// Returns 1 for a key that only modifies others.
static int isModifierKey(SDLKey key)
{
    return key == SDLK_RSHIFT || key == SDLK_LSHIFT || key == SDLK_RCTRL || key == SDLK_LCTRL;
}

// Handles a key press.
static void handleKeyDown(SDLKey key)
{
    InputState *state = &input.state;
    if (isToolMode() && !isModifierKey(key)) {
        if (playerIsLoading()) {
            deferToolKey(key);
        } else if (applyToolKey(key)) {
            return;
        }
    }
    if (key == SDLK_RSHIFT || key == SDLK_LSHIFT) {
        state->shiftHeld = 1;
    } else if (key == SDLK_RCTRL || key == SDLK_LCTRL) {
        state->ctrlHeld = 1;
    } else if (key == SDLK_RETURN && debounce(DEBOUNCE_RETURN, RETURN_DEBOUNCE_SECONDS)) {
        state->returnPressed = 1;
    }
}

// Handles a key release.
static void handleKeyUp(SDLKey key)
{
    InputState *state = &input.state;
    switch (key) {
    case SDLK_RSHIFT:
    case SDLK_LSHIFT:
        state->shiftHeld = 0;
        break;
    case SDLK_RCTRL:
    case SDLK_LCTRL:
        state->ctrlHeld = 0;
        break;
    case SDLK_0:
        state->splineEditorPickRadius = 40;
        break;
    case SDLK_z:
        state->zPressed |= debounce(DEBOUNCE_Z, KEY_DEBOUNCE_SECONDS);
        break;
    case SDLK_DELETE:
        state->deletePressed |= debounce(DEBOUNCE_DELETE, KEY_DEBOUNCE_SECONDS);
        break;
    case SDLK_PAGEUP:
        state->splineEditorLineWidth++;
        break;
    case SDLK_PAGEDOWN:
        state->splineEditorLineWidth--;
        break;
    case SDLK_F1:
        state->f1Pressed |= debounce(DEBOUNCE_F1, KEY_DEBOUNCE_SECONDS);
        break;
    case SDLK_F2:
        state->f2Pressed |= debounce(DEBOUNCE_F2, KEY_DEBOUNCE_SECONDS);
        break;
    case SDLK_RETURN:
        state->returnPressed |= debounce(DEBOUNCE_RETURN, RETURN_DEBOUNCE_SECONDS);
        break;
    default:
        if (key >= SDLK_1 && key <= SDLK_9) {
            state->splineEditorPickRadius = 4 * (key - SDLK_0);
        }
        break;
    }
}

// Hands a button press to the shown track editor where it went down (the window system's place when
// it told one); 1 when it used it.
static int handleTrackEditorButton(const SDL_Event *event, int placed)
{
    int x = placed ? input.pointerX : event->button.x, y = placed ? input.pointerY : event->button.y;
    return trackEditorMouseDown(event->button.button, x, y);
}

// Records a user quit.
static int requestExit()
{
    debugLog(LOG_PLAIN, "User requested exit.");
    input.state.userExit = 1;
    return 1;
}

void inputInit()
{
    input = {};
    inputHeldClear();
}

int inputPollEvents()
{
    InputState *state = &input.state;
    if (state->userExit) {
        return 1;
    }
    if (stopSignalReceived()) {
        state->userExit = 1;
        return 1;
    }
    input.now = timerGetTime();
    if (input.deferredCount && !playerIsLoading()) {
        applyDeferredKeys();
    }
    SDL_GetMouseState(&state->mouseX, &state->mouseY);
    state->mouseY = windowGetHeight() - state->mouseY;
    state->returnPressed = state->mouseReleased = state->deletePressed = 0;
    state->f2Pressed = state->f1Pressed = state->zPressed = 0;
    SDL_Event event;
    inputPlatformPeek();
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            return requestExit();
        case SDL_KEYDOWN:
            inputHeldNote(event.key.keysym.sym, 1);
            // NOTE: Escape cancels a typed entry of the track editor first; with none (or while loading) it quits.
            if (event.key.keysym.sym == SDLK_ESCAPE &&
                !(isToolMode() && !playerIsLoading() && handleTrackEditorKey(SDLK_ESCAPE))) {
                return requestExit();
            }
            if (event.key.keysym.sym == SDLK_ESCAPE) {
                break;
            }
            if (event.key.state == SDL_PRESSED) {
                handleKeyDown(event.key.keysym.sym);
            }
            break;
        case SDL_KEYUP:
            inputHeldNote(event.key.keysym.sym, 0);
            handleKeyUp(event.key.keysym.sym);
            break;
        case SDL_ACTIVEEVENT:
            if ((event.active.state & SDL_APPINPUTFOCUS) && !event.active.gain) {
                inputHeldClear();  // keys released elsewhere would never be seen going up
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        {
            state->mouseDown |= debounce(DEBOUNCE_MOUSE, MOUSE_DEBOUNCE_SECONDS);
            int placed = inputPlatformButtonPosition(&event, &input.pointerX, &input.pointerY);
            input.pointerKnown |= placed;
            if (isToolMode() && trackEditorIsShown() && handleTrackEditorButton(&event, placed)) {
                break;
            }
            if (isToolMode() && timelineIsShown()) {
                int x = event.button.x, y = event.button.y;
                inputPlatformButtonPosition(&event, &x, &y);
                timelineClick(x, windowGetHeight() - y);
            }
            break;
        }
        case SDL_MOUSEBUTTONUP:
            trackEditorMouseUp();
            state->mouseDown = 0;
            state->mouseReleased = 1;
            input.pointerKnown |= inputPlatformButtonPosition(&event, &input.pointerX, &input.pointerY);
            break;
        case SDL_MOUSEMOTION:
            input.pointerX = event.motion.x;
            input.pointerY = event.motion.y;
            input.pointerKnown = 1;
            trackEditorMouseMove(event.motion.x, event.motion.y);
            break;
        default:
            break;
        }
    }
    // NOTE: SDL's own mouse state misses a press that no motion came before; the events do not.
    if (input.pointerKnown) {
        state->mouseX = input.pointerX;
        state->mouseY = windowGetHeight() - input.pointerY;
    }
    // NOTE: a paused frame is drawn again only when asked; while a key or a button is held in tool
    // mode, a script may be steering by it (inputIsKeyDown), so every frame is drawn then.
    if (isToolMode() && !playerIsLoading() && inputHeldAny()) {
        engineRequestRedraw();
    }
    return 0;
}

const InputState *inputGetState()
{
    return &input.state;
}
