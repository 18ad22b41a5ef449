/*
 * Calls the menu and tweak variable functions from scripts and compares the menu's components and
 * the log with what each call should leave. The settings script of the demo makes the first
 * choice, and the tests then change it or try to change it with wrong arguments. Each statement
 * goes through a helper that captures just its own log output.
 */
#include <gtest/gtest.h>

#include <string>

#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/javascript/javascript.h"
#include "system/player/player.h"
#include "system/ui/window/menu.h"

namespace {

// Runs a statement in the demo's interpreter and returns what it logged.
std::string run(const char *statement)
{
    duk_context *ctx = jsGetContext();
    logCaptureStart();
    // A refused call must not throw: the refusal shows in the log alone, and the statement itself
    // still succeeds.
    EXPECT_EQ(duk_peval_string(ctx, statement), 0) << statement << ": " << duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    return logCaptureStop();
}

class MenuScripts : public testing::Test {
protected:
    ScriptedDemo demo;
    void SetUp() override
    {
        // Comes before the start, because the settings statements change the menu's components
        // while the demo starts.
        menuInit();
        demo.writeDemo("setMenuResolution(0, '640x480'); setMenuComponentSelected(0);", "");
        demo.start();
    }
};

TEST_F(MenuScripts, SettingsPresetTheResolutionChoices)
{
    EXPECT_STREQ(menuGetComponent(0)->text, "640x480");
    EXPECT_EQ(menuGetComponent(0)->selected, 1);
    EXPECT_EQ(menuGetComponent(3)->selected, 0);
    // Selecting one choice clears the one before, so component 0 loses the mark that the settings
    // gave it.
    run("setMenuResolution(3, '2560x1440'); setMenuComponentSelected(3);");
    EXPECT_STREQ(menuGetComponent(3)->text, "2560x1440");
    EXPECT_EQ(menuGetComponent(3)->selected, 1);
    EXPECT_EQ(menuGetComponent(0)->selected, 0);
}

TEST_F(MenuScripts, WrongArgumentsAreRefusedInOneLine)
{
    // The cases reach different checks: 4 and -1 lie just outside the range 0 to 3, null is no
    // string, and 'wide' passes as a string but is refused as a resolution, with a message of its
    // own.
    struct Case {
        const char *statement, *line;
    } cases[] = {
        {"setMenuComponentSelected(4)", "setMenuComponentSelected: argument 1 '4' is not a number from 0 to 3"},
        {"setMenuComponentSelected(-1)", "setMenuComponentSelected: argument 1 '-1' is not a number from 0 to 3"},
        {"setMenuComponentSelected()", "setMenuComponentSelected: argument 1 'undefined' is not a number from 0 to 3"},
        {"setMenuResolution(7, '800x600')", "setMenuResolution: argument 1 '7' is not a number from 0 to 3"},
        {"setMenuResolution('one', '800x600')", "setMenuResolution: argument 1 'one' is not a number from 0 to 3"},
        {"setMenuResolution(1, null)", "setMenuResolution: argument 2 'null' is not a string"},
        {"setMenuResolution(1, 'wide')", "Menu resolution 'wide' refused"},
        {"addTwVariable('scene', 'speed', 'float')", "addTwVariable: argument 4 'undefined' is not a string"},
    };
    for (const Case &c : cases) {
        std::string log = run(c.statement);
        EXPECT_EQ(countOccurrences(log, "ERROR: "), 1) << c.statement << log;
        EXPECT_NE(log.find(c.line), std::string::npos) << c.statement << log;
    }
    // Choice 1 was the target of null and 'wide', and its earlier text survives both.
    EXPECT_STREQ(menuGetComponent(1)->text, "1024x768");
    EXPECT_EQ(menuGetComponent(1)->visible, 0) << "the refused text disables its choice";
    // The refused selections moved nothing: the choice from the settings is still marked.
    EXPECT_EQ(menuGetComponent(0)->selected, 1);
}

TEST_F(MenuScripts, TweakVariablesAreOnlyReportedInToolMode)
{
    const char *statement = "addTwVariable('intro', 'speed', 'TW_TYPE_FLOAT', 'min=0 max=10')";
    std::string log = run(statement);
    EXPECT_EQ(log, "") << "outside tool mode nothing is printed";
    // The same statement runs again, so the mode alone explains the different output.
    setToolMode(1);
    log = run(statement);
    EXPECT_NE(log.find("anttweakbar.cpp:addTwVariable():"), std::string::npos) << log;
    EXPECT_NE(log.find("\nTweak variable adding not supported! scene:'intro', variable:'speed', "
                       "type:'TW_TYPE_FLOAT', definition:'min=0 max=10'\n"),
              std::string::npos)
        << log;
    // Tool mode is turned off again so that tests running later in this process do not inherit it;
    // the checks above do not end the test when they fail, so this line is still reached.
    setToolMode(0);
}

}  // namespace
