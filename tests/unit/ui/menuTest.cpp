/*
 * Checks the start menu without drawing it: reading resolution texts, selecting buttons, and
 * fitting the four resolution choices to what the display offers. The menu components are shared
 * state, which menuInit sets back to the defaults, so tests that run several cases call it before
 * each one. Validation takes a mode list in the form SDL_ListModes returns and changes the texts,
 * the visibility and the selection of the choices. The tests read these back through
 * menuGetComponent and look for the matching log line.
 */
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logCapture.h"
#include "moduleReset.h"
#include "system/ui/window/menu.h"

namespace {

class MenuLogic : public testing::Test {
protected:
    void SetUp() override
    {
        resetEngineModules(1);
        menuInit();
    }
    // The index must be valid, since menuGetComponent returns null outside the menu.
    static std::string text(int i) { return menuGetComponent(i)->text; }
    // Validates against modes given as width, height pairs (largest first) of a display of that size
    // (unknown when 0); returns the log.
    static std::string validate(const std::vector<SDL_Rect> &rects, int displayWidth = 0, int displayHeight = 0)
    {
        // Copied because the list needs pointers to modes that are not const. The copy must not
        // grow once the pointers are taken, or they would no longer be valid.
        std::vector<SDL_Rect> modes = rects;
        std::vector<SDL_Rect *> list;
        for (SDL_Rect &mode : modes) {
            list.push_back(&mode);
        }
        // SDL ends its mode list with a null pointer, and so must this one, as no count is passed.
        list.push_back(nullptr);
        logCaptureStart();
        menuValidateModes(list.data(), displayWidth, displayHeight);
        return logCaptureStop();
    }
};

SDL_Rect mode(Uint16 w, Uint16 h)
{
    SDL_Rect rect = {0, 0, w, h};
    return rect;
}

TEST(MenuResolutionText, ReadsOnlyWholeResolutions)
{
    // A side has one to four digits, so 9999 is the largest, and a row of leading zeros does not
    // make a longer text valid. The x must be lower case and nothing may follow the height. On a
    // refused text both outputs keep the 0 they had.
    struct Case {
        const char *text;
        int ok, width, height;
    } cases[] = {
        {"800x600", 1, 800, 600},     {"1920x1080", 1, 1920, 1080}, {"9999x9999", 1, 9999, 9999},
        {"10000x600", 0, 0, 0},       {"800x", 0, 0, 0},            {"x600", 0, 0, 0},
        {"800x600 ", 0, 0, 0},        {"0x600", 0, 0, 0},           {"800X600", 0, 0, 0},
        {"", 0, 0, 0},                {"-800x600", 0, 0, 0},        {"0000000800x600", 0, 0, 0},
        {"800x600x2", 0, 0, 0},       {"1280x720extra-long", 0, 0, 0},
    };
    for (const Case &c : cases) {
        int width = 0, height = 0;
        EXPECT_EQ(menuParseResolution(c.text, &width, &height), c.ok) << c.text;
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }
    int width = 0, height = 0;
    EXPECT_EQ(menuParseResolution(nullptr, &width, &height), 0);
}

TEST_F(MenuLogic, DefaultsAndSelectionRule)
{
    const char *texts[] = {"800x600", "1024x768", "1280x720", "1920x1080", "Demo", "Die", "fullscreen", "music"};
    // The largest resolution, fullscreen and music are selected at the start.
    int selected[] = {0, 0, 0, 1, 0, 0, 1, 1};
    for (int i = 0; i < MENU_COMPONENT_COUNT; i++) {
        EXPECT_EQ(text(i), texts[i]);
        EXPECT_EQ(menuGetComponent(i)->selected, selected[i]) << i;
        EXPECT_EQ(menuGetComponent(i)->visible, 1) << i;
    }
    EXPECT_EQ(menuGetComponent(8), nullptr);
    EXPECT_EQ(menuGetComponent(-1), nullptr);
    // Button 3 was the selected choice, so it is the one that has to give way.
    menuSelectComponent(menuGetComponent(1));
    EXPECT_EQ(menuGetComponent(1)->selected, 1);
    EXPECT_EQ(menuGetComponent(3)->selected, 0) << "a radio button deselects the others of its group";
    menuSelectComponent(menuGetComponent(MENU_MUSIC));
    EXPECT_EQ(menuGetComponent(MENU_MUSIC)->selected, 0) << "a check box toggles";
    menuSelectComponent(menuGetComponent(MENU_MUSIC));
    EXPECT_EQ(menuGetComponent(MENU_MUSIC)->selected, 1);
}

TEST_F(MenuLogic, BadRadioTextIsRefusedAndDisablesItsButton)
{
    logCaptureStart();
    // The text is refused as a whole. The button keeps its old label and is hidden, so a bad
    // setting cannot be chosen.
    menuSetComponentText(menuGetComponent(2), "1280x720 please, if you have it");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: Menu resolution '1280x720 please, if you have it' refused: not <WIDTH>x<HEIGHT> of up "
                       "to 15 characters; choice '1280x720' disabled"),
              std::string::npos)
        << log;
    EXPECT_EQ(menuGetComponent(2)->visible, 0);
    EXPECT_EQ(text(2), "1280x720");
    menuSetComponentText(menuGetComponent(2), "1600x900");
    EXPECT_EQ(menuGetComponent(2)->visible, 1) << "a good text enables it again";
    EXPECT_EQ(text(2), "1600x900");
    menuSetComponentText(menuGetComponent(MENU_DEMO), "Start the demo");
    EXPECT_EQ(text(MENU_DEMO), "Start the demo") << "buttons take any label";
}

TEST_F(MenuLogic, ValidationReplacesWhatTheDisplayLacks)
{
    // The display size is unknown here, so the mode list alone decides. A choice that is not in
    // the list takes a mode from it: 1920x1080 becomes 1366x768 in the first case. A list with one
    // mode or none changes nothing. A mode the menu does not have, such as 2560x1440, is not
    // added, and the maximum in the log stays at 1920x1080.
    struct Case {
        std::vector<SDL_Rect> modes;
        std::vector<std::string> texts;
        // Only a part of the log, enough to recognise the message.
        std::string logLine;
    } cases[] = {
        {{mode(1366, 768), mode(1280, 720), mode(1024, 768), mode(800, 600), mode(640, 480)},
         {"800x600", "1024x768", "1280x720", "1366x768"},
         "Not supported resolution '1920x1080'! Changing resolution to '1366x768'"},
        {{mode(1920, 1080)}, {"800x600", "1024x768", "1280x720", "1920x1080"},
         "The display offers 1 modes; the other resolutions are kept"},
        {{}, {"800x600", "1024x768", "1280x720", "1920x1080"}, "The display offers 0 modes"},
        {{mode(1920, 1080), mode(1920, 1080), mode(1024, 768), mode(800, 600)},
         {"800x600", "1024x768", "1920x1080", "1920x1080"}, "Not supported resolution '1280x720'!"},
        {{mode(2560, 1440), mode(1920, 1080), mode(1280, 720), mode(1024, 768), mode(800, 600)},
         {"800x600", "1024x768", "1280x720", "1920x1080"}, "Maximum dimensions: 1920x1080"},
    };
    for (const Case &c : cases) {
        // The case before may have replaced texts, and the expected ones start from the defaults.
        menuInit();
        std::string log = validate(c.modes);
        for (int i = 0; i < MENU_RESOLUTION_COUNT; i++) {
            EXPECT_EQ(text(i), c.texts[(size_t)i]) << c.logLine << " button " << i;
        }
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    }
}

TEST_F(MenuLogic, ValidationReportsDuplicatesAndAcceptsEveryMode)
{
    // Buttons 2 and 3 now hold the same resolution. The second one is then moved to 1600x900, a
    // mode that no choice has yet.
    menuSetComponentText(menuGetComponent(2), "1920x1080");
    std::string log = validate({mode(1920, 1080), mode(1600, 900), mode(800, 600)});
    EXPECT_NE(log.find("Changing resolution '1920x1080' to '1600x900'"), std::string::npos) << log;
    EXPECT_EQ(text(2), "1600x900");
    menuInit();
    logCaptureStart();
    // SDL_ListModes returns -1 as a pointer when any size is allowed. It is a mark and not an
    // address, so it must be tested before the list is read.
    menuValidateModes((SDL_Rect **)-1, 0, 0);
    log = logCaptureStop();
    EXPECT_NE(log.find("All fullscreen resolutions supported"), std::string::npos) << log;
    EXPECT_EQ(text(3), "1920x1080");
}

TEST_F(MenuLogic, NoChoiceIsListedTwiceOrLargerThanTheDisplay)
{
    // In the narrow case 800x600 fits, 1024x768 is wider than 1000 and becomes the display's own
    // 1000x2000, and 1280x720 becomes 640x480. Nothing is left for 1920x1080, so that choice is
    // hidden and the selection moves from button 3 to button 1. With one mode, 800x600 stays
    // although the display does not list it.
    struct Case {
        const char *name;
        std::vector<SDL_Rect> modes;
        bool everyMode;  // SDL answers that every mode is allowed
        int displayWidth, displayHeight;
        std::vector<std::string> texts;  // "" for a hidden choice
        int selected;
        std::string logLine;
    } cases[] = {
        // One mode: the last choice takes it, and 1024x768 is then listed twice.
        {"one mode", {mode(1024, 768)}, false, 1024, 768, {"800x600", "", "", "1024x768"}, 3,
         "Resolution '1024x768' is listed twice: the choice is hidden"},
        // A display smaller than the list, every mode allowed: the common resolutions that fit fill in.
        {"small display", {}, true, 1280, 800, {"800x600", "1024x768", "1280x720", "1280x800"}, 3,
         "Resolution '1920x1080' is larger than the display (1280x800): changed to '1280x800'"},
        {"narrow display", {}, true, 1000, 2000, {"800x600", "1000x2000", "640x480", ""}, 1,
         "Resolution '1280x720' is larger than the display (1000x2000): changed to '640x480'"},
        // Modes larger than the list are left alone, and so is a list that fits.
        {"large display", {mode(2560, 1440), mode(1920, 1080), mode(1280, 720), mode(1024, 768), mode(800, 600)},
         false, 2560, 1440, {"800x600", "1024x768", "1280x720", "1920x1080"}, 3, "Maximum dimensions: 1920x1080"},
    };
    for (const Case &c : cases) {
        menuInit();
        std::string log;
        if (c.everyMode) {
            logCaptureStart();
            menuValidateModes((SDL_Rect **)-1, c.displayWidth, c.displayHeight);
            log = logCaptureStop();
        } else {
            log = validate(c.modes, c.displayWidth, c.displayHeight);
        }
        EXPECT_NE(log.find(c.logLine), std::string::npos) << c.name << "\n" << log;
        // The labels of the visible choices so far, against which each later one is checked for
        // repeats.
        std::vector<std::string> shown;
        for (int i = 0; i < MENU_RESOLUTION_COUNT; i++) {
            const MenuComponent *radio = menuGetComponent(i);
            // A hidden button counts as an empty text, whatever label it still holds.
            EXPECT_EQ(radio->visible ? std::string(radio->text) : std::string(), c.texts[(size_t)i])
                << c.name << " button " << i << "\n" << log;
            // Checked on all four buttons, so exactly one of them may be selected.
            EXPECT_EQ(radio->selected, i == c.selected) << c.name << " button " << i;
            for (const std::string &earlier : shown) {
                EXPECT_FALSE(radio->visible && earlier == radio->text) << c.name << ": " << earlier << " twice";
            }
            if (radio->visible) {
                shown.push_back(radio->text);
            }
        }
    }
}

}  // namespace
