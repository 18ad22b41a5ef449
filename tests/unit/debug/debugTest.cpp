/*
 * Checks where debugLog sends a message: the printed log, the on-screen text, or neither. The log
 * prints a warning or error once, counts its repeats, and reports the count when
 * debugFlushRepeats, debugCheckRepeats or a full table lets the message go. The screen text has a
 * repeat rule of its own, so the two are checked apart. Both keep state between calls, which is
 * why tests flush the repeats before they count lines.
 */
#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>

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
    // Messages sent through this helper share one source place, whichever test line calls it, so
    // equal texts at the same level count as repeats. The capture covers this one call only.
    logCaptureStart();
    debugLog(level, "%s", message);
    return logCaptureStop();
}

// Without the verbose flag only errors are printed. The unnamed levels 4, 9 and 11 and LOG_SCREEN
// print nothing even with it.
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
        // The table logs the error "m" under both verbose values from the same place; without this
        // the second would be held back as a repeat.
        debugFlushRepeats();
        std::string out = printed(c.level, "m");
        if (c.expected[0] == '\0') {
            EXPECT_EQ(out, "") << "level " << c.level << " verbose " << c.verbose;
            continue;
        }
        // A line of time, hexadecimal number, file, function and line number comes before the
        // message. regex_match must fit the whole output, so an extra line fails the case too.
        std::regex form(R"(\[0:00\.000\] [0-9A-F]+ (\.\./)*tests/unit/debug/debugTest\.cpp:printed\(\):\d+:\n)" +
                        std::string(c.expected));
        EXPECT_TRUE(std::regex_match(out, form)) << out;
    }
}

TEST_F(DebugTest, RepeatedErrorIsPrintedOnceThenCountedButShownOnce)
{
    debugFlushRepeats();
    EXPECT_NE(printed(LOG_ERROR, "disk on fire"), "");
    for (int i = 0; i < 450; i++) {
        EXPECT_EQ(printed(LOG_ERROR, "disk on fire"), "");
    }
    EXPECT_EQ(countOccurrences(getScreenText(), "ERROR: disk on fire"), 1);
    // A different message in between does not end the count in the log, but it lets the screen
    // text show the old message again. The count becomes 450 + 1 = 451, the first printing left
    // out.
    printed(LOG_ERROR, "other");
    EXPECT_EQ(printed(LOG_ERROR, "disk on fire"), "") << "still counted while it keeps coming";
    EXPECT_EQ(countOccurrences(getScreenText(), "ERROR: disk on fire"), 2) << "the screen text's own rule";
    logCaptureStart();
    debugFlushRepeats();
    std::string counted = logCaptureStop();
    EXPECT_EQ(countOccurrences(counted, "ERROR: repeated 451 times: disk on fire\n"), 1) << counted;
    EXPECT_EQ(countOccurrences(counted, "other"), 0) << "nothing to count for a message seen once";
    EXPECT_NE(printed(LOG_ERROR, "disk on fire"), "") << "printed again once counted and forgotten";
}

// Which messages count as repeats: the same level, place and text only, and only warnings and errors.
TEST_F(DebugTest, RepeatsAreTheSameMessageFromTheSamePlace)
{
    setVerbose(1);
    debugFlushRepeats();
    logCaptureStart();
    // Three rounds print a repeated warning or error once and leave 2 to count. The two "same"
    // lines are watched apart, so they give two printed lines and two count lines. "value %d" is
    // compared after formatting, so its three texts are three messages.
    for (int i = 0; i < 3; i++) {
        debugLog(LOG_ERROR, "same %d", 1);
        debugLog(LOG_ERROR, "same %d", 1);  // another line of this file: another place
        debugLog(LOG_WARNING, "warned");
        debugLog(LOG_PLAIN, "plain");
        debugLog(LOG_INFO, "info");
        debugLog(LOG_ERROR, "value %d", i);
    }
    debugFlushRepeats();
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: same 1\n"), 2) << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: repeated 2 times: same 1\n"), 2);
    EXPECT_EQ(countOccurrences(log, "WARNING: warned\n"), 1);
    EXPECT_EQ(countOccurrences(log, "WARNING: repeated 2 times: warned\n"), 1);
    EXPECT_EQ(countOccurrences(log, "\nplain\n"), 3) << "plain lines are the author's own prints";
    EXPECT_EQ(countOccurrences(log, "INFO: info\n"), 3);
    EXPECT_EQ(countOccurrences(log, "ERROR: value "), 3);
}

// A message that stops is counted at the next check after a quiet second; a multi-line message is
// counted under its first line; the count line names the place of the message.
TEST_F(DebugTest, StoppedRepeatIsCountedByTheFrameCheck)
{
    debugFlushRepeats();
    printed(LOG_ERROR, "first line\n    at run (data/x.js:3)");
    printed(LOG_ERROR, "first line\n    at run (data/x.js:3)");
    logCaptureStart();
    debugCheckRepeats();
    EXPECT_EQ(logCaptureStop(), "") << "not quiet yet";
    // Longer than the quiet second, so the next check reports the message and its one repeat.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    logCaptureStart();
    debugCheckRepeats();
    std::string log = logCaptureStop();
    std::regex form(R"(\[0:00\.000\] [0-9A-F]+ (\.\./)*tests/unit/debug/debugTest\.cpp:printed\(\):\d+:\n)"
                    "ERROR: repeated 1 times: first line\n");
    EXPECT_TRUE(std::regex_match(log, form)) << log;
}

// The table of watched messages is bounded: more distinct messages than it holds are all printed,
// and the ones pushed out are counted as they go.
TEST_F(DebugTest, RepeatTableIsBounded)
{
    debugFlushRepeats();
    logCaptureStart();
    // The test relies on the table holding fewer than 100 messages. By the second round message 0
    // has been pushed out, so it is new again and is printed, not counted. No message was held
    // back, so no count line may appear.
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 100; i++) {
            debugLog(LOG_ERROR, "message %d", i);
        }
    }
    debugFlushRepeats();
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: message 0\n"), 2) << "pushed out before it came again";
    EXPECT_EQ(countOccurrences(log, "ERROR: message 99\n"), 2);
    EXPECT_EQ(countOccurrences(log, "repeated"), 0);
}

TEST_F(DebugTest, ScreenMessageReplacesTextAndResetsRepeatCheck)
{
    printed(LOG_ERROR, "broken");
    EXPECT_EQ(printed(LOG_SCREEN, "hello"), "");
    EXPECT_STREQ(getScreenText(), "[0:00.000]:\nhello\n");
    // For the log this is still a repeat, but the screen message wiped the text and its repeat
    // check, so the error is shown again. The one found is this one, as the first was replaced.
    printed(LOG_ERROR, "broken");
    EXPECT_EQ(countOccurrences(getScreenText(), "ERROR: broken"), 1);
}

TEST_F(DebugTest, ScreenTextStopsGrowingWhenFull)
{
    // The number makes the texts differ, so none is dropped as a repeat and the text really fills
    // up.
    for (int i = 0; i < 100; i++) {
        printed(LOG_ERROR, ("error number " + std::to_string(i)).c_str());
    }
    // The last byte is left for the terminator. The oldest message is still there, so it is the
    // new text that is cut off when the room runs out.
    EXPECT_EQ(strlen(getScreenText()), (size_t)SCREEN_TEXT_SIZE - 1);
    EXPECT_NE(std::string(getScreenText()).find("error number 0\n"), std::string::npos);
    clearScreenText();
    EXPECT_STREQ(getScreenText(), "");
}

TEST_F(DebugTest, LongMessageIsPrintedWhole)
{
    std::string message(5000, 'x');
    std::string out = printed(LOG_ERROR, message.c_str());
    // The newline after the 5000 characters is part of the search, so a message cut short would
    // not be found.
    EXPECT_NE(out.find("ERROR: " + message + "\n"), std::string::npos);
}

TEST(DebugDeathTest, AssertionNamesItsCondition)
{
    int unitIndex = 4;
    // EXPECT_DEATH runs the statement in a child process and matches the text against its error
    // output, so the test program itself lives on. With unitIndex at 4 the condition just fails.
    EXPECT_DEATH(engineAssert(unitIndex < 4), "Assertion failed: unitIndex < 4");
}

}  // namespace
