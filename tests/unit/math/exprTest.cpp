/*
 * Checks the expression calculator from text to result, error flag and log lines. Each text
 * becomes an expression object, which is calculated while the log is captured, compared and then
 * freed. Tables of cases cover precedence, the math functions, refused input and unknown
 * variables; further tests cover repeated calculation, size limits and freeing a null pointer. A
 * refused expression sets its error flag and logs a cause, while an unknown variable is only
 * logged and counts as zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "logCapture.h"
#include "moduleReset.h"
#include "system/math/general/expr.h"

namespace
{

class ExprTest : public testing::Test
{
  protected:
    void SetUp() override { resetEngineModules(1); }

    // Calculates text; returns the expression (freed by the caller) and stores the log.
    Expr *calculate(const std::string &text)
    {
        // Capture starts only after the expression is created, so the log holds the lines of the
        // calculation alone. The messages the tests expect, even the one for oversized text, must
        // therefore come from calculating.
        Expr *expr = exprCreateExpression(text.c_str());
        logCaptureStart();
        exprCalculateExpression(expr);
        log = logCaptureStop();
        return expr;
    }

    // The log of the latest calculate call only; each call replaces it.
    std::string log;
};

TEST_F(ExprTest, ExamplesAndPrecedence)
{
    const double pi = 3.141592653589793;
    // Operators of equal rank group from the left: 1-2-3 is (1-2)-3 = -4 and 8/2/2 is (8/2)/2 = 2.
    // A sign may follow an operator, as in 2*-3, but after a closing bracket the minus subtracts,
    // so (1)-2 is -1.
    struct Case {
        const char *text;
        double result;
    } cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {"2*-3", -6},
        {"-M_PI", -pi},
        {"sin(M_PI/2)", 1},
        {"pow(2,10)", 1024},
        {"atan2(1,1)", pi / 4},
        {"1-2-3", -4},
        {"8/2/2", 2},
        {"2x", 0},
        {" 4 ", 4},
        {"-2+3", 1},
        {"3-+2", 1},
        {"(1)-2", -1},
        {"2*(3+4)*5", 70},
        {"((2))", 2},
        {"1+2*3-4/2", 5},
        {"sin(cos(0))", std::sin(1.0)},
        {"pow(1+1,3*1)", 8},
        {"-sqrt(4)", -2},
        {"2*sqrt(16)+1", 9},
        {".5*4", 2},
        {"M_PI", pi},
        {"hypot(3, 4)", 5},
        {"1e", 0},
    };
    for (const Case &c : cases) {
        Expr *expr = calculate(c.text);
        // A number running into letters is refused, as is an exponent without digits. The result
        // column of these two cases is not looked at.
        bool refused = std::string(c.text) == "2x" || std::string(c.text) == "1e";
        EXPECT_EQ(expr->error, refused ? 1 : 0) << c.text << "\n" << log;
        if (!refused) {
            EXPECT_NEAR(expr->result, c.result, 1e-12) << c.text;
        }
        exprFreeExpression(expr);
    }
}

TEST_F(ExprTest, EveryFunctionAgreesWithTheCLibrary)
{
    // The expected values fix the precision of each function. sinf, cosf, tanf and powf must match
    // the double versions, while expf and exp2f are calculated in float and expl and exp2l in long
    // double, then converted to double.
    struct Case {
        const char *text;
        double expected;
    } cases[] = {
        {"sqrt(2)", std::sqrt(2.0)},
        {"sinf(0.5)", std::sin(0.5)},
        {"sin(0.5)", std::sin(0.5)},
        {"cosf(0.5)", std::cos(0.5)},
        {"cos(0.5)", std::cos(0.5)},
        {"tanf(0.5)", std::tan(0.5)},
        {"tan(0.5)", std::tan(0.5)},
        {"powf(1.5,2.5)", std::pow(1.5, 2.5)},
        {"pow(1.5,2.5)", std::pow(1.5, 2.5)},
        {"acos(0.25)", std::acos(0.25)},
        {"asin(0.25)", std::asin(0.25)},
        {"atan(0.25)", std::atan(0.25)},
        {"atan2(-1,2)", std::atan2(-1.0, 2.0)},
        {"cosh(0.7)", std::cosh(0.7)},
        {"sinh(0.7)", std::sinh(0.7)},
        {"tanh(0.7)", std::tanh(0.7)},
        {"log(3)", std::log(3.0)},
        {"log10(3)", std::log10(3.0)},
        {"hypot(2,3)", std::hypot(2.0, 3.0)},
        {"fmod(7.5,2)", std::fmod(7.5, 2.0)},
        {"fabs(-2.5)", 2.5},
        {"floor(-2.5)", -3},
        {"ceil(-2.5)", -2},
        {"exp(1.5)", std::exp(1.5)},
        {"expl(1.5)", (double)std::exp(1.5L)},
        {"expf(1.5)", (double)std::exp(1.5f)},
        {"exp2(1.5)", std::exp2(1.5)},
        {"exp2l(1.5)", (double)std::exp2(1.5L)},
        {"exp2f(1.5)", (double)std::exp2(1.5f)},
    };
    // A case added or removed without adjusting the number stops the build.
    static_assert(sizeof(cases) / sizeof(cases[0]) == 29, "one case per function");
    for (const Case &c : cases) {
        Expr *expr = calculate(c.text);
        EXPECT_EQ(expr->error, 0) << c.text << "\n" << log;
        EXPECT_DOUBLE_EQ(expr->result, c.expected) << c.text;  // constant folding may differ by an ulp
        exprFreeExpression(expr);
    }
}

TEST_F(ExprTest, RefusedInputsFailWithTheirLine)
{
    // A token may have 31 characters: the number of 31 digits passes, the one of 32 fails at
    // position 31, and the 40 letters are quoted only up to the 32nd. Brackets are calculated
    // first, so 1/(2-2) is reported as '1/0'. A closing bracket before its opening one is refused
    // although the counts match. A null line marks the one input that must succeed.
    struct Case {
        const char *text;
        const char *line;
    } cases[] = {
        {"sqrt(4,2)", "Parse error! Function 'sqrt' has too many parameters. Function should have 1 parameters!\n"},
        {"pow(2)", "Error parsing function 'pow', not enough params given!\n"},
        {"sin 1", "Parse error! Function 'sin' missing opening bracket from function start!\n"},
        {"(1+2", "Parse error! Excessive open bracket in expression.\n"},
        {"1+2)", "Parse error! Excessive closing bracket in expression.\n"},
        {")(", "Parse error! Excessive closing bracket in expression.\n"},
        {"1+$", "1+$\n  ^\nCould not parse '+$' in position 2\n"},
        {"1 $", "1 $\n  ^\nCould not parse '$' in position 2\n"},
        {"1/0", "Division by zero in '1/0'\n"},
        {"1/(2-2)", "Division by zero in '1/0'\n"},
        {"", "Calculation failed: the expression is empty!\n"},
        {" \t\r\n", "Calculation failed: the expression is empty!\n"},
        {"()", "Calculation failed due to a parse error!\n"},
        {"*", "Could not parse expression '*'\n"},
        {"1+*2", "Could not parse expression '+*2'\n"},
        {"1 2", "Calculation failed due to a parse error!\n"},
        {",", "Calculation failed due to a parse error!\n"},
        {"1.2.3", "Could not parse number '1.2.3' in position 0\n"},
        {".", "Could not parse number '.' in position 0\n"},
        {"1234567890123456789012345678901", nullptr},
        {"12345678901234567890123456789012",
         "Could not parse '12345678901234567890123456789012' in position 31: a token has at most 31 characters\n"},
        {"abcdefghijabcdefghijabcdefghijabcdefghij",
         "Could not parse 'abcdefghijabcdefghijabcdefghijab' in position 31: a token has at most 31 characters\n"},
    };
    for (const Case &c : cases) {
        Expr *expr = calculate(c.text);
        if (!c.line) {
            EXPECT_EQ(expr->error, 0) << c.text << "\n" << log;
        } else {
            EXPECT_EQ(expr->error, 1) << c.text;
            EXPECT_EQ(countOccurrences(log, c.line), 1) << c.text << "\n" << log;
            // Each refusal logs one general failure line besides its cause; 1/0, for example, logs
            // the division by zero and then the failure. Where the expected line is itself that
            // failure line, the count above has already covered it.
            if (std::string(c.line).find("Calculation failed") == std::string::npos) {
                EXPECT_EQ(countOccurrences(log, "Calculation failed"), 1) << c.text << "\n" << log;
            }
        }
        exprFreeExpression(expr);
    }
}

TEST_F(ExprTest, AnUnknownVariableIsZeroWithItsLine)
{
    // A leading minus belongs to the name in the log, as in '-y', but a minus after the variable
    // is an operator, so 2*x-3 names x and gives 2*0-3 = -3.
    struct Case {
        const char *text;
        double expected;
        const char *name;  // as the line names it
    } cases[] = {
        {"x+1", 1, "x"},
        {"-y", 0, "-y"},
        {"2*x-3", -3, "x"},
        {"sqrt(x)+4", 4, "x"},
        {"(z)", 0, "z"},
    };
    for (const Case &c : cases) {
        Expr *expr = calculate(c.text);
        EXPECT_EQ(expr->error, 0) << c.text << "\n" << log;
        // The exact comparison also accepts a negative zero for -y, since -0.0 equals 0.
        EXPECT_EQ(expr->result, c.expected) << c.text;
        std::string line = std::string("getOperatorDoubleValue: could not find variable '") + c.name + "'!\n";
        EXPECT_EQ(countOccurrences(log, line), 1) << c.text << "\n" << log;
        EXPECT_EQ(countOccurrences(log, "Calculation failed"), 0) << c.text << "\n" << log;
        exprFreeExpression(expr);
    }
}

TEST_F(ExprTest, CalculatingAgainGivesTheSameResult)
{
    // One text that works (2*0.5+8 = 9) and two that are refused. Calculating must neither use up
    // the parsed expression nor leave a state behind that changes the next run, so three runs on
    // one object have to agree exactly, errors included.
    for (const char *text : {"2*sin(M_PI/6)+pow(2,3)", "1+$", "(1"}) {
        Expr *expr = calculate(text);
        int error = expr->error;
        double result = expr->result;
        exprCalculateExpression(expr);
        exprCalculateExpression(expr);
        EXPECT_EQ(expr->error, error) << text;
        EXPECT_EQ(expr->result, result) << text;
        exprFreeExpression(expr);
    }
}

TEST_F(ExprTest, OversizedTextIsRefused)
{
    // One character over the limit. The digits would also break the token limit, so the expected
    // line shows that the length of the text is what gets reported.
    std::string text(EXPR_TEXT_MAX + 1, '1');
    Expr *expr = calculate(text);
    EXPECT_EQ(expr->error, 1);
    EXPECT_EQ(countOccurrences(log, "Expression of 65537 characters refused: at most 65536"), 1) << log;
    exprFreeExpression(expr);
    // 40001 characters stay below the text limit, so this nesting of 20000 brackets must be
    // calculated: depth alone is no reason to refuse.
    std::string deep = std::string(20000, '(') + "1" + std::string(20000, ')');
    expr = calculate(deep);
    EXPECT_EQ(expr->error, 0);
    EXPECT_EQ(expr->result, 1);
    exprFreeExpression(expr);
}

TEST_F(ExprTest, FreeingNothingIsLogged)
{
    logCaptureStart();
    exprFreeExpression(nullptr);
    EXPECT_EQ(countOccurrences(logCaptureStop(), "exprFreeExpression: expression is null!\n"), 1);
}

}  // namespace
