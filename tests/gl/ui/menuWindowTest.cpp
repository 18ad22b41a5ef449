#include <SDL/SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "glContext.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "system/audio/sound.h"
#include "system/ui/window/menu.h"
#include "system/ui/window/window.h"

namespace {

constexpr uint32_t MENU_BACKGROUND_PIXEL = rgba(204, 204, 204, 255);
constexpr uint32_t WIDGET_PIXEL = rgba(153, 153, 153, 255);
constexpr uint32_t BLACK = rgba(0, 0, 0, 255);

// The menu's own window, opened in this process and driven with real SDL events.
class MenuWindow : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        soundDeinit();
        menuInit();
        // The menu asks to be centred; keep it at the origin with the other GL tests' windows,
        // away from the windows that the end-to-end tests read from the screen.
        setenv("SDL_VIDEO_WINDOW_POS", "0,0", 1);
        ASSERT_EQ(menuOpenWindow(), 0);
        drainWindowEvents();
    }
    void TearDown() override
    {
        menuCloseWindow();
        soundDeinit();
        // Later windows of this process open where the GL tests expect them.
        unsetenv("SDL_VIDEO_CENTERED");
        unsetenv("SDL_VIDEO_WINDOW_POS");
    }
    // Queues a button event at x, y in menu pixels (from the bottom).
    static void button(Uint8 type, Uint8 which, int x, int y)
    {
        SDL_Event event = {};
        event.type = type;
        event.button.type = type;
        event.button.button = which;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = (Uint16)x;
        event.button.y = (Uint16)(MENU_HEIGHT - y);
        SDL_PushEvent(&event);
    }
    // Presses and releases a mouse button over x, y in one frame; 1 when the menu is then done.
    static int clickAt(int x, int y, Uint8 which = SDL_BUTTON_LEFT)
    {
        button(SDL_MOUSEBUTTONDOWN, which, x, y);
        button(SDL_MOUSEBUTTONUP, which, x, y);
        return menuHandleEvents();
    }
    static void keyDown(SDLKey sym)
    {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = sym;
        SDL_PushEvent(&event);
    }
    // Counts the black pixels in a box of the drawn menu.
    static int blackPixels(int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++) {
                count += (glTestPixel(x, y) & 0xffffff00u) == 0;
            }
        }
        return count;
    }
    static int centreOf(int i, int *y)
    {
        const MenuComponent *c = menuGetComponent(i);
        *y = c->y + c->height / 2;
        return c->x + c->width / 2;
    }
};

TEST_F(MenuWindow, DrawsTheDefaultChoices)
{
    menuRenderFrame();
    EXPECT_EQ(glTestPixel(340, 5), MENU_BACKGROUND_PIXEL);
    int y = 0, x = centreOf(3, &y);
    EXPECT_EQ(glTestPixel(x, y), BLACK) << "the chosen resolution is ticked";
    x = centreOf(0, &y);
    EXPECT_EQ(glTestPixel(x, y), WIDGET_PIXEL);
    EXPECT_EQ(glTestPixel(11, 101), WIDGET_PIXEL);
    x = centreOf(MENU_FULLSCREEN, &y);
    EXPECT_EQ(glTestPixel(x, y), BLACK) << "the crossed check box";
    EXPECT_EQ(glTestPixel(12, 12), WIDGET_PIXEL) << "the Demo button";
    EXPECT_GT(blackPixels(12, 12, 68, 33), 20) << "the Demo label";
    EXPECT_GT(blackPixels(28, 100, 110, 116), 40) << "the 800x600 label";
    EXPECT_GT(blackPixels(178, 80, 240, 96), 30) << "the music label";
    EXPECT_EQ(blackPixels(290, 40, 350, 130), 0);
}

TEST_F(MenuWindow, ClicksChooseWithoutEndingTheMenu)
{
    int y = 0, x = centreOf(1, &y);
    EXPECT_EQ(clickAt(x, y), 0) << "a radio button does not end the menu";
    EXPECT_EQ(menuGetComponent(1)->selected, 1);
    EXPECT_EQ(menuGetComponent(3)->selected, 0);
    EXPECT_EQ(menuGetComponent(1)->clickX, x);
    x = centreOf(MENU_FULLSCREEN, &y);
    EXPECT_EQ(clickAt(x, y), 0);
    EXPECT_EQ(menuGetComponent(MENU_FULLSCREEN)->selected, 0) << "clicking a ticked check box unticks it";
    x = centreOf(MENU_MUSIC, &y);
    EXPECT_EQ(clickAt(x, y, SDL_BUTTON_RIGHT), 0);
    EXPECT_EQ(menuGetComponent(MENU_MUSIC)->selected, 1) << "a right click selects nothing";
    x = centreOf(MENU_DEMO, &y);
    EXPECT_EQ(clickAt(x, y, SDL_BUTTON_RIGHT), 0);
    menuRenderFrame();
    x = centreOf(1, &y);
    EXPECT_EQ(glTestPixel(x, y), BLACK);
    x = centreOf(3, &y);
    EXPECT_EQ(glTestPixel(x, y), WIDGET_PIXEL);
    x = centreOf(MENU_FULLSCREEN, &y);
    EXPECT_EQ(glTestPixel(x, y), WIDGET_PIXEL);
}

TEST_F(MenuWindow, ChoicesReachTheWindowAndTheSound)
{
    // Every click of one frame acts where it happened; Demo springs back, the decision stays.
    for (int i : {0, MENU_FULLSCREEN, MENU_MUSIC, MENU_DEMO}) {
        int y = 0, x = centreOf(i, &y);
        button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y);
    }
    EXPECT_EQ(menuHandleEvents(), 1);
    EXPECT_EQ(menuGetComponent(MENU_DEMO)->selected, 0);
    EXPECT_EQ(menuRun(), 1);
    menuApplyChoices();
    EXPECT_EQ(windowGetWidth(), 800);
    EXPECT_EQ(windowGetHeight(), 600);
    EXPECT_EQ(windowIsFullscreen(), 0);
    EXPECT_EQ(soundIsMute(), 1);
}

TEST_F(MenuWindow, ReturnStartsWithTheDefaults)
{
    keyDown(SDLK_RETURN);
    EXPECT_EQ(menuHandleEvents(), 1);
    EXPECT_EQ(menuRun(), 1);
    menuApplyChoices();
    EXPECT_EQ(windowGetWidth(), 1920);
    EXPECT_EQ(windowGetHeight(), 1080);
    EXPECT_EQ(windowIsFullscreen(), 1);
    EXPECT_EQ(soundIsMute(), 0);
}

TEST_F(MenuWindow, EscapeClosingAndDieQuit)
{
    struct Case {
        const char *name;
        int event;  // 0 Escape, 1 window closed, 2 the Die button
    } cases[] = {{"Escape", 0}, {"closed", 1}, {"Die", 2}};
    for (const Case &c : cases) {
        menuInit();
        logCaptureStart();
        if (c.event == 0) {
            keyDown(SDLK_ESCAPE);
        } else if (c.event == 1) {
            SDL_Event event = {};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        } else {
            int y = 0, x = centreOf(MENU_DIE, &y);
            button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y);
        }
        EXPECT_EQ(menuHandleEvents(), 1) << c.name;
        EXPECT_EQ(menuRun(), 0) << c.name;
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, "User requested quit in the menu"), c.event == 2 ? 0 : 1) << c.name << log;
    }
}

}  // namespace
