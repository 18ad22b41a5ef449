// Script functions declared by their signature, on a bare interpreter: each argument read by its
// kind, the first wrong one refused in one line, results pushed by type, reference texts derived.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "logCapture.h"
#include "scriptEval.h"
#include "system/javascript/bindings/scriptBinding.h"

namespace {

// Arguments five to seven of take, read together by the one kind Vector3.
struct Vector {
    float x, y, z;
};

// What the last call of take received.
struct {
    double number;
    int integer;
    std::string text;
    int flag;
    Vector vector;
    int calls;
} taken;

// Copies the text into a std::string, so the checks do not depend on the script's string after the
// call. The old call count is read before the assignment replaces the whole record, so it goes up
// by one with each call.
void take(double number, int integer, const char *text, int flag, Vector vector)
{
    taken = {number, integer, text, flag, vector, taken.calls + 1};
}

int twice(int value)
{
    return 2 * value;
}

const char *echo(const char *text)
{
    return text;
}

// A missing seed gives -1, which no uint32_t can be, and a double holds each uint32_t value
// exactly.
double seedOr(std::optional<uint32_t> seed)
{
    return seed ? (double)*seed : -1;
}

// Vector3 covers three script arguments, so the five kinds of take go with seven names. The tests
// below pick entries by index (0 take, 1 twice, 3 seedOr, 4 unnamed), so a new entry belongs at
// the end.
const JsFunction FUNCTIONS[] = {
    jsFunction<take, Number, IntegerIn<0, 9>, String, Flag, Vector3>("take", "n, i (a digit), t, f, x, y, z", nullptr,
                                                                    "Takes one of each."),
    jsFunction<twice, Integer>("twice", "value", nullptr, "Doubles."),
    jsFunction<echo, String>("echo", "text", nullptr, "Gives the text back."),
    jsFunction<seedOr, Optional<Uint32>>("seedOr", "seed", nullptr, "The seed, or -1."),
    jsFunction<twice, Integer>("unnamed", "", nullptr, "Names none of its arguments."),
};

class ScriptBinding : public testing::Test {
protected:
    duk_context *ctx = nullptr;
    // The functions are registered while the global object is on the value stack, and the pop
    // takes it off again. The record of take outlives a test, so it is cleared here for the call
    // count to start at 0.
    void SetUp() override
    {
        ctx = duk_create_heap_default();
        ASSERT_NE(ctx, nullptr);
        duk_push_global_object(ctx);
        jsRegisterFunctions(ctx, FUNCTIONS);
        duk_pop(ctx);
        taken = {};
    }
    void TearDown() override { duk_destroy_heap(ctx); }
};

TEST_F(ScriptBinding, ReadsEachKindAndRefusesTheFirstWrongArgumentInOneLine)
{
    // An accepted 3.9 becomes the integer 3 and true becomes the flag 1. 1e39 is a finite double
    // but beyond the float range of a vector, so it is refused. A refused call gives 0 where the
    // function returns a number, otherwise undefined; seedOr(-1) therefore gives 0, not the -1 of
    // a missing seed.
    struct Case {
        const char *code, *result, *line;  // line: the one refusal expected, "" for none
    } cases[] = {
        {"take(1.5, 3.9, 'a', true, 1, 2, 3)", "undefined", ""},
        {"take(NaN, 3, 'a', 1, 1, 2, 3)", "undefined", "take: argument 1 'NaN' is not a finite number, call ignored!"},
        {"take(1, 10, 'a', 1, 1, 2, 3)", "undefined", "take: argument 2 '10' is not a number from 0 to 9"},
        {"take(1, 3, 5, 1, 1, 2, 3)", "undefined", "take: argument 3 '5' is not a string"},
        {"take(1, 3, 'a', 'yes', 1, 2, 3)", "undefined", "take: argument 4 'yes' is not a number or a boolean"},
        {"take(1, 3, 'a', 0, 1, 2)", "undefined", "take: argument 7 'undefined' is not a finite number"},
        {"take(1, 3, 'a', 0, 1, 2, 1e39)", "undefined", "take: argument 7 '1e+39' is not a finite number"},
        {"twice(4)", "8", ""},
        {"twice('4')", "0", "twice: argument 1 '4' is not a number from"},
        {"echo('back')", "back", ""},
        {"echo(7)", "undefined", "echo: argument 1 '7' is not a string"},
        {"seedOr()", "-1", ""},
        {"seedOr(null)", "-1", ""},
        {"seedOr(5)", "5", ""},
        {"seedOr(-1)", "0", "seedOr: argument 1 '-1' is not a number from 0 to 4294967295"},
    };
    for (const Case &c : cases) {
        logCaptureStart();
        EXPECT_EQ(scriptEval(ctx, c.code), c.result) << c.code;
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, "ERROR: "), c.line[0] ? 1 : 0) << c.code << "\n" << log;
        // An empty line is found in any log, so for accepted calls the count of errors above is
        // the real check.
        EXPECT_NE(log.find(c.line), std::string::npos) << c.code << "\n" << log;
    }
    // The six later calls of take were refused before reaching it, so the record still holds the
    // values of the first.
    EXPECT_EQ(taken.calls, 1) << "only the first call had every argument right";
    EXPECT_EQ(taken.number, 1.5);
    EXPECT_EQ(taken.integer, 3);
    EXPECT_EQ(taken.text, "a");
    EXPECT_EQ(taken.flag, 1);
    EXPECT_EQ(taken.vector.z, 3.0f);
}

TEST_F(ScriptBinding, TheReferenceTextsComeFromTheKinds)
{
    EXPECT_EQ(jsReferenceArguments(FUNCTIONS[0]),
              "n: number, i: integer 0 … 9 (a digit), t: string, f: integer or boolean, x: number, y: number, "
              "z: number");
    // Arguments refused for the same reason share one clause: 1 is a Number and 5 to 7 are the
    // Vector3. No result is mentioned because take returns nothing, unlike twice below.
    EXPECT_EQ(jsReferenceWrongArguments(FUNCTIONS[0]),
              "Refused with one log line, the call ignored: a value at arguments 1, 5, 6 and 7 that is missing, not a "
              "number or not finite; a value at argument 2 that is not an integer from 0 to 9; a value at argument 3 "
              "that is not a string; a value at argument 4 that is neither a number nor a boolean.");
    EXPECT_EQ(jsReferenceWrongArguments(FUNCTIONS[1]),
              "Refused with one log line, the call ignored: a value at argument 1 that is missing, not a number or "
              "beyond the int range. The result is then 0.");
    // The question mark comes from the Optional kind; the table names the argument just seed.
    EXPECT_EQ(jsReferenceArguments(FUNCTIONS[3]), "seed?: integer 0 … 4294967295");
    EXPECT_EQ(FUNCTIONS[3].result, std::string("number"));
    EXPECT_EQ(jsReferenceArguments(FUNCTIONS[4]), "") << "a function that names too few arguments is undocumented";
}

}  // namespace
