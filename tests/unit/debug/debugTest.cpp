#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "moduleReset.h"
#include "system/debug/debug.h"

namespace {

class DebugTest : public testing::Test {
protected:
    void SetUp() override { resetEngineModules(0); }
};

// Logs one message at a level and returns what was printed.
std::string printed(int level, const char *message)
{
    logCaptureStart();
    debugLog(level, "%s", message);
    return logCaptureStop();
}

TEST_F(DebugTest, LevelsArePrintedByVerboseFlag)
{
    struct Case {
        int verbose, level;
        const char *expected;  // the message line, or "" for nothing printed
    } cases[] = {
        {0, LOG_PLAIN, ""},       {0, LOG_INFO, ""},          {0, LOG_WARNING, ""},
        {0, LOG_ERROR, "ERROR: m\n"}, {1, LOG_PLAIN, "m\n"},  {1, LOG_INFO, "INFO: m\n"},
        {1, LOG_WARNING, "WARNING: m\n"}, {1, LOG_ERROR, "ERROR: m\n"}, {1, 4, ""},
        {1, 9, ""},               {1, 11, ""},                {1, LOG_SCREEN, ""},
    };
    for (const Case &c : cases) {
        setVerbose(c.verbose);
        std::string out = printed(c.level, "m");
        if (c.expected[0] == '\0') {
            EXPECT_EQ(out, "") << "level " << c.level << " verbose " << c.verbose;
            continue;
        }
        std::regex form(R"(\[0:00\.000\] [0-9A-F]+ tests/unit/debug/debugTest\.cpp:printed\(\):\d+:\n)" +
                        std::string(c.expected));
        EXPECT_TRUE(std::regex_match(out, form)) << out;
    }
}

TEST_F(DebugTest, RepeatedErrorIsPrintedTwiceButShownOnce)
{
    EXPECT_NE(printed(LOG_ERROR, "disk on fire"), "");
    EXPECT_NE(printed(LOG_ERROR, "disk on fire"), "");
    EXPECT_EQ(countOccurrences(getScreenText(), "ERROR: disk on fire"), 1);
    printed(LOG_ERROR, "other");
    printed(LOG_ERROR, "disk on fire");
    EXPECT_EQ(countOccurrences(getScreenText(), "ERROR: disk on fire"), 2);
}

TEST_F(DebugTest, ScreenMessageReplacesTextAndResetsRepeatCheck)
{
    printed(LOG_ERROR, "broken");
    EXPECT_EQ(printed(LOG_SCREEN, "hello"), "");
    EXPECT_STREQ(getScreenText(), "[0:00.000]:\nhello\n");
    printed(LOG_ERROR, "broken");
    EXPECT_EQ(countOccurrences(getScreenText(), "ERROR: broken"), 1);
}

TEST_F(DebugTest, ScreenTextStopsGrowingWhenFull)
{
    for (int i = 0; i < 100; i++) {
        printed(LOG_ERROR, ("error number " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(strlen(getScreenText()), (size_t)SCREEN_TEXT_SIZE - 1);
    EXPECT_NE(std::string(getScreenText()).find("error number 0\n"), std::string::npos);
    clearScreenText();
    EXPECT_STREQ(getScreenText(), "");
}

TEST_F(DebugTest, LongMessageIsPrintedWhole)
{
    std::string message(5000, 'x');
    std::string out = printed(LOG_ERROR, message.c_str());
    EXPECT_NE(out.find("ERROR: " + message + "\n"), std::string::npos);
}

TEST(DebugDeathTest, AssertionNamesItsCondition)
{
    int unitIndex = 4;
    EXPECT_DEATH(engineAssert(unitIndex < 4), "Assertion failed: unitIndex < 4");
}

}  // namespace
