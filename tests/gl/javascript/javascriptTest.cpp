/*
 * Runs script snippets in the interpreter of a started demo and checks what they leave behind: a
 * returned value, lines in the log, text on the screen overlay or the engine's error flag. Small
 * helpers evaluate an expression directly through Duktape, while jsEvalString and
 * jsCallClassMethod take the engine's own route, which logs a failure. Effect and settings files
 * have to be written before the demo starts, since starting it is what loads them. A log check
 * covers just the calls made between logCaptureStart and logCaptureStop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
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
    // A script that throws fails the test here but does not stop it. Success or error, exactly one
    // value is on the stack afterwards, so the single pop below balances both cases.
    EXPECT_EQ(duk_peval_string(ctx, expression), 0) << expression << ": " << duk_safe_to_string(ctx, -1);
    // No conversion takes place: a result that is not a number reads as NaN, which equals no
    // expected value.
    double value = duk_get_number(ctx, -1);
    duk_pop(ctx);
    return value;
}

// Evaluates an expression and returns it converted to a string.
std::string evalText(const char *expression)
{
    duk_context *ctx = jsGetContext();
    // The return code is ignored because a throw leaves the error object on the stack, and its
    // message then becomes the returned text, which a comparison will show.
    duk_peval_string(ctx, expression);
    // The text is copied before the pop, as the pointer belongs to the value on the Duktape stack
    // and may dangle once that is gone.
    std::string value = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    return value;
}

// GoogleTest builds a new fixture for each test, so each one starts a demo of its own, without
// effects or scenes.
class ScriptFunctions : public testing::Test {
protected:
    ScriptedDemo demo;
    void SetUp() override
    {
        demo.writeDemo("", "");
        // Written below data, yet scripts read it as plain 'text.txt'.
        demo.write("data/text.txt", "hello\nworld");
        demo.start();
    }
};

TEST_F(ScriptFunctions, Interpolations)
{
    // interpolateLinear runs on past its ends, so 2 between 10 and 20 gives 10 + 2 * 10 = 30,
    // while interpolate stops at 20. Smooth step at t = 0.25 is t * t * (3 - 2t) = 0.0625 * 2.5 =
    // 0.15625; the smoother one is t * t * t * (t * (6t - 15) + 10) = 0.015625 * 6.625 =
    // 0.103515625. Equal edges must give 0 and not a division by zero.
    struct Case {
        const char *expression;
        double value;
    } cases[] = {
        {"interpolateLinear(0.5, 10, 20)", 15},   {"interpolateLinear(2, 10, 20)", 30},
        {"interpolate(2, 10, 20)", 20},           {"interpolate(-1, 10, 20)", 10},
        {"interpolate('x', 10, 20)", 0},          {"interpolate(0.5, 10, 20, 1)", 0.5},
        {"interpolateSmoothStep(0.25, 0, 1)", 0.15625},
        {"interpolateSmootherStep(0.25, 0, 1)", 0.103515625},
        {"interpolateSmoothStep(0.5, 3, 3)", 0},  {"interpolateSmootherStep(7, 0, 1)", 1},
        {"convertTimeToSeconds('1:30')", 90},     {"convertTimeToSeconds('N/A')", -1},
        {"convertTimeToSeconds(5)", 0},  // refused: a number result is then 0
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(evalNumber(c.expression), c.value) << c.expression;
    }
}

TEST_F(ScriptFunctions, RandomReplaysFromItsSeed)
{
    // The order of the four calls matters: seeding with 7 again must bring back the first number
    // and also the unseeded one that followed it.
    double first = evalNumber("random(7)");
    double next = evalNumber("random()");
    EXPECT_EQ(evalNumber("random(7)"), first);
    EXPECT_EQ(evalNumber("random()"), next);
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
    // The numbers come in steps of 1/10000, so scaling by 10000 must leave no fraction; with the
    // upper bound above, the largest is 0.9999.
    EXPECT_EQ(std::fmod(first * 10000, 1.0), 0.0);
}

TEST_F(ScriptFunctions, FilesAndPrinting)
{
    EXPECT_EQ(evalText("readFile('text.txt')"), "hello\nworld");
    // A missing file yields undefined and does not throw; a throw would make evalText return the
    // error's message here.
    EXPECT_EQ(evalText("typeof readFile('missing.txt')"), "undefined");
    evalText("screenPrint('first', 'second')");
    // Each argument replaces the overlay text of the one before, so just the last remains.
    EXPECT_NE(std::string(getScreenText()).find("second"), std::string::npos);
    EXPECT_EQ(std::string(getScreenText()).find("first"), std::string::npos);
    logCaptureStart();
    evalText("debugPrint('one', 2)");
    std::string log = logCaptureStop();
    // debugPrint gives every argument its own line; the newlines on both sides keep a match inside
    // a longer line from counting.
    EXPECT_NE(log.find("\none\n"), std::string::npos);
    EXPECT_NE(log.find("\n2\n"), std::string::npos);
}

TEST_F(ScriptFunctions, NonStringWhereAStringIsNeededIsRefusedInOneLine)
{
    // jsEvalString is used because it would report a throw in the log and the window caption, and
    // neither may happen for a refused call.
    logCaptureStart();
    jsEvalString("addPlayerEffect(5, 'x.js');");
    jsEvalString("evalFile();");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: addPlayerEffect: argument 1 '5' is not a string, call ignored!"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: evalFile: argument 1 'undefined' is not a string, call ignored!"), std::string::npos);
    // One line for each refused call: the specific lines above must be the only errors.
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 2) << log;
    EXPECT_STRNE(windowGetCaption(), "JS ERROR") << "a refused call is no script error";
}

TEST_F(ScriptFunctions, MissingClassOrMethodIsReported)
{
    // Effect exists but lacks the method, while Nobody does not exist at all. Both must end as a
    // TypeError, although a script that names an undeclared variable gets a ReferenceError.
    logCaptureStart();
    jsCallClassMethod("Effect", "nothing", "x");
    jsCallClassMethod("Nobody", "run", "x");
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("ERROR: eval failed for 'Effect.nothing(\"x\")': TypeError"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: eval failed for 'Nobody.run(\"x\")': TypeError"), std::string::npos);
}

TEST_F(ScriptFunctions, MissingArgumentsAreRefused)
{
    // Sets a known size first, so that the width read at the end proves the refused call left it
    // alone.
    evalText("setScreenDimensions(320, 200)");
    logCaptureStart();
    // 0.5 is accepted as argument 1, so the first one missing is argument 2; a refused call that
    // should return a number gives 0.
    EXPECT_EQ(evalNumber("interpolateLinear(0.5)"), 0);
    evalText("setScreenDimensions()");
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: interpolateLinear: argument 2 'undefined' is not a finite number"), 1)
        << log;
    EXPECT_EQ(countOccurrences(log, "ERROR: setScreenDimensions: argument 1 'undefined' is not"), 1) << log;
    EXPECT_EQ(evalNumber("getScreenWidth()"), 320);
}

// An empty effect file is empty code: nothing to report.
TEST(ScriptHost, EmptyFileEvaluatesAsEmptyCode)
{
    ScriptedDemo demo;
    demo.write("data/js/effects/empty.js", "");
    demo.writeDemo("", "addPlayerEffect('empty', 'data/js/effects/empty.js');"
                       "addPlayerScene('', 'empty', 'empty', '0:00', '0:10');");
    // The capture opens before the start so that messages from loading the effect file are
    // counted.
    logCaptureStart();
    demo.start();
    std::string log = logCaptureStop();
    EXPECT_EQ(countOccurrences(log, "ERROR: "), 0) << log;
    EXPECT_FALSE(jsHasReportedError());
}

// Every script error names the script's file and line first, then the script's own stack, wherever
// the script ran: an effect's file, its Effect.init or run, the settings script, a particle callback,
// a script that threw; a refused argument names the line that made the call.
TEST(ScriptErrors, NameTheFileAndLineOfTheFailingScript)
{
    // Each script fails on a line fixed by the newlines in its text: 2 for syntax and particles, 3
    // for settings and refuse, 4 for init and run. Adding or removing a line in one of them shifts
    // the number expected below.
    ScriptedDemo demo;
    demo.write("data/js/effects/syntax.js", "var a = 1;\nvar b = ;\n");
    demo.write("data/js/effects/init.js", "Effect.define({\n init: function (n) {\n  var x = 1;\n"
                                          "  throw new TypeError('no init');\n }\n});\n");
    demo.write("data/js/effects/run.js", "Effect.define({\n run: function (n) {\n  var x = 1;\n  missing.call();\n"
                                         " }\n});\n");
    // The callback is bound by its name as text, so hurt has to be a global function of the file
    // and not a member of the effect.
    demo.write("data/js/effects/particles.js",
               "function hurt(container) {\n  null.x;\n}\nEffect.define({\n init: function (n) {\n"
               "  this.c = initParticleContainer();\n"
               "  bindParticleContainerUpdateParticleContainerFunction(this.c.ptr, 'hurt');\n"
               "  initParticleContainerParticles(this.c.ptr, 0, 1);\n },\n"
               " run: function (n) { drawParticleContainer(this.c.ptr); }\n});\n");
    demo.write("data/js/settings.js", "\n\nthrow new Error('settings fail');\n");
    demo.write("data/js/effects/refuse.js", "Effect.define({\n init: function (n) {\n  setTextSize('big', 2);\n }\n});\n");
    demo.writeDemo("evalFile('data/js/settings.js');", R"(
        addPlayerEffect("syntax", "data/js/effects/syntax.js");
        addPlayerEffect("init", "data/js/effects/init.js");
        addPlayerEffect("run", "data/js/effects/run.js");
        addPlayerEffect("particles", "data/js/effects/particles.js");
        addPlayerScene("", "a", "syntax", "0:00", "0:10");
        addPlayerScene("", "b", "init", "0:00", "0:10");
        addPlayerScene("", "c", "run", "0:00", "0:10");
        addPlayerEffect("refuse", "data/js/effects/refuse.js");
        addPlayerScene("", "d", "particles", "0:00", "0:10");
        addPlayerScene("", "e", "refuse", "0:00", "0:10");)");
    logCaptureStart();
    demo.start();
    // One second lies inside the 0:00 to 0:10 of all five scenes, so a single frame is enough for
    // them.
    demo.frameAt(1.0f);
    std::string log = logCaptureStop();
    std::string syntax = demo.path("data/js/effects/syntax.js"), init = demo.path("data/js/effects/init.js");
    std::string run = demo.path("data/js/effects/run.js"), particles = demo.path("data/js/effects/particles.js");
    std::string settings = demo.path("data/js/settings.js"), refuse = demo.path("data/js/effects/refuse.js");
    // Where a pattern holds a stack line, it directly follows the message, so the match also
    // proves their order. Code at the top level of a file has no stack line here, and a refused
    // call carries its place in brackets at the end of its one line.
    const std::string expected[] = {
        "ERROR: Error in '" + syntax + "': " + syntax + ":2: SyntaxError: empty expression not allowed (line 2)\n",
        "ERROR: eval failed for 'Effect.init(\"init\")': " + init +
            ":4: TypeError: no init\n    at [anon] (" + init + ":4)\n",
        "ERROR: eval failed for 'Effect.run(\"run\")': " + run + ":4: ReferenceError: identifier 'missing' undefined\n"
            "    at [anon] (" + run + ":4)\n",
        "jsFunction:'hurt', error:'TypeError: cannot read property 'x' of null' at " + particles +
            ":2\n    at hurt (" + particles + ":2)\n",
        "ERROR: Error in '" + settings + "': " + settings + ":3: Error: settings fail\n",
        "ERROR: setTextSize: argument 1 'big' is not a finite number, call ignored! (" + refuse + ":3)\n",
    };
    // The overlay leads with the script's file and line and the message, then what ran.
    const std::string shown[] = {
        "ERROR: " + syntax + ":2: SyntaxError: empty expression not allowed (line 2)\n",
        "ERROR: " + init + ":4: TypeError: no init (in Effect.init(\"init\"))\n    at [anon] (" + init + ":4)\n",
        "ERROR: " + run + ":4: ReferenceError: identifier 'missing' undefined (in Effect.run(\"run\"))\n",
    };
    // The overlay must hold all three errors together, so a later one may not wipe out an earlier
    // one.
    for (const std::string &line : shown) {
        EXPECT_NE(std::string(getScreenText()).find(line), std::string::npos) << line << "\non screen:\n"
                                                                              << getScreenText();
    }
    for (const std::string &line : expected) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    }
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test for stack lines.
        if (line.rfind("    at ", 0) == 0) {
            EXPECT_EQ(line.find(".c:"), std::string::npos) << "no interpreter frames: " << line;
            EXPECT_EQ(line.find(".cpp:"), std::string::npos) << "no engine frames: " << line;
            // A script frame ends with its bracketed file and line, so a space after the bracket
            // would mean that Duktape's flags for the call were left in.
            EXPECT_EQ(line.find(") "), std::string::npos) << "no frame flags: " << line;
        }
    }
}

// After the run's first script error the engine calls the library's trace printer once; a printer
// that fails is logged like any other error and asks for no further trace.
TEST(ScriptHost, TheTracePrinterRunsOnceAfterTheFirstError)
{
    // The counts cover both errors raised below. The second printer prints and then throws: its
    // own failure is logged once, but must not start the printer again. Without Utils nothing is
    // printed and the attempt itself is the failure.
    struct Case {
        const char *printer;
        int printed, failures;
    } cases[] = {
        {"Utils.debugPrintStackTrace = function () { debugPrint('trace printed'); };", 1, 0},
        {"Utils.debugPrintStackTrace = function () { debugPrint('trace printed'); null.x; };", 1, 1},
        {"delete Utils;", 0, 1},
    };
    for (const Case &c : cases) {
        // Each case needs a new demo, because the printer runs for the first error of a run only.
        ScriptedDemo demo;
        demo.writeDemo("", "");
        demo.start();
        // The printer is replaced before the capture and before any error; a failure here would
        // use up the one call being tested.
        jsEvalString(c.printer);
        logCaptureStart();
        jsEvalString("null.first;");
        jsEvalString("null.second;");
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, "trace printed"), c.printed) << c.printer << "\n" << log;
        EXPECT_EQ(countOccurrences(log, "eval failed for 'Utils.debugPrintStackTrace();'"), c.failures)
            << c.printer << "\n" << log;
        // The shared prefix matches null.first and null.second but not the printer's own failure,
        // so both errors are still logged in full.
        EXPECT_EQ(countOccurrences(log, "eval failed for 'null."), 2) << log;
    }
}

// Scripts written for the interpreter's 1.x interface print with print and alert.
TEST(ScriptHost, PrintAndAlertWriteToTheLog)
{
    ScriptedDemo demo;
    demo.writeDemo("", "");
    demo.start();
    logCaptureStart();
    jsEvalString("print('time', 1.5, {a: 1}); alert('look', 2); print();");
    // The arguments are joined by single spaces on one line, unlike debugPrint, and an object is
    // converted as String would do it, not written out as JSON. A call without arguments must be
    // accepted too.
    std::string log = logCaptureStop();
    EXPECT_NE(log.find("\ntime 1.5 [object Object]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\nWARNING: look 2\n"), std::string::npos) << log;
    EXPECT_FALSE(jsHasReportedError());
}

}  // namespace
