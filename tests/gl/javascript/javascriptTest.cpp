#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/debug/debug.h"
#include "system/javascript/javascript.h"
#include "system/ui/window/window.h"

namespace {

// Evaluates an expression in the demo's interpreter and returns its number.
double evalNumber(const char *expression)
{
    duk_context *ctx = jsGetContext();
    EXPECT_EQ(duk_peval_string(ctx, expression), 0) << expression << ": " << duk_safe_to_string(ctx, -1);
    double value = duk_get_number(ctx, -1);
    duk_pop(ctx);
    return value;
}

// Evaluates an expression and returns it converted to a string.
std::string evalText(const char *expression)
{
    duk_context *ctx = jsGetContext();
    duk_peval_string(ctx, expression);
    std::string value = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    return value;
}

class ScriptFunctions : public testing::Test {
protected:
    ScriptedDemo demo;
    void SetUp() override
    {
        demo.writeDemo("", "");
        demo.write("data/text.txt", "hello\nworld");
        demo.start();
    }
};

TEST_F(ScriptFunctions, Interpolations)
{
    struct Case {
        const char *expression;
        double value;
    } cases[] = {
        {"interpolateLinear(0.5, 10, 20)", 15},   {"interpolateLinear(2, 10, 20)", 30},
        {"interpolate(2, 10, 20)", 20},           {"interpolate(-1, 10, 20)", 10},
        {"interpolate('x', 10, 20)", 10},         {"interpolate(0.5, 10, 20, 1)", 0.5},
        {"interpolateSmoothStep(0.25, 0, 1)", 0.15625},
        {"interpolateSmootherStep(0.25, 0, 1)", 0.103515625},
        {"interpolateSmoothStep(0.5, 3, 3)", 0},  {"interpolateSmootherStep(7, 0, 1)", 1},
        {"convertTimeToSeconds('1:30')", 90},     {"convertTimeToSeconds(5)", -1},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(evalNumber(c.expression), c.value) << c.expression;
    }
}

TEST_F(ScriptFunctions, RandomReplaysFromItsSeed)
{
    double first = evalNumber("random(7)");
    double next = evalNumber("random()");
    EXPECT_EQ(evalNumber("random(7)"), first);
    EXPECT_EQ(evalNumber("random()"), next);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    EXPECT_EQ(std::fmod(first * 10000, 1.0), 0.0);
}

TEST_F(ScriptFunctions, FilesAndPrinting)
{
    EXPECT_EQ(evalText("readFile('text.txt')"), "hello\nworld");
    EXPECT_EQ(evalText("typeof readFile('missing.txt')"), "undefined");
    evalText("screenPrint('first', 'second')");
    EXPECT_NE(std::string(getScreenText()).find("second"), std::string::npos);
    EXPECT_EQ(std::string(getScreenText()).find("first"), std::string::npos);
    logCaptureStart();
    evalText("debugPrint('one', 2)");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("\none\n"), std::string::npos);
    EXPECT_NE(log.find("\n2\n"), std::string::npos);
}

TEST_F(ScriptFunctions, NonStringWhereAStringIsNeededIsAScriptError)
{
    logCaptureStart();
    jsEvalString("addPlayerEffect(5, 'x.js');");
    jsEvalString("evalFile();");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("TypeError: addPlayerEffect: argument 1 must be a string"), std::string::npos) << log;
    EXPECT_NE(log.find("TypeError: evalFile: argument 1 must be a string"), std::string::npos);
    EXPECT_STREQ(windowGetTitle(), "JS ERROR");
}

TEST_F(ScriptFunctions, MissingClassOrMethodIsReported)
{
    logCaptureStart();
    jsCallClassMethod("Effect", "nothing", "x");
    jsCallClassMethod("Nobody", "run", "x");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: eval failed for 'Effect.nothing(\"x\")': TypeError"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: eval failed for 'Nobody.run(\"x\")': TypeError"), std::string::npos);
    EXPECT_EQ(countOccurrences(log, "Error: stack trace"), 1);
}

TEST_F(ScriptFunctions, FixedCountPadsMissingArgumentsWithUndefined)
{
    EXPECT_TRUE(std::isnan(evalNumber("interpolateLinear(0.5)")));
    evalText("setScreenDimensions()");
    EXPECT_EQ(evalNumber("getScreenWidth()"), 0);
}

// An empty effect file is empty code: nothing to report, and the one stack trace of the run is
// still there for a real error.
TEST(ScriptHost, EmptyFileEvaluatesAsEmptyCode)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/empty.js", "");
    demo.writeDemo("", "addPlayerEffect('empty', 'data/js/effects/empty.js');"
                       "addPlayerScene('', 'empty', 'empty', '0:00', '0:10');");
    logCaptureStart();
    demo.start();
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 0) << log;
    EXPECT_FALSE(jsHasReportedError());
}

}  // namespace
