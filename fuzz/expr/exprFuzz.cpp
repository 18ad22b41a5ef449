// Feeds arbitrary text to the expression evaluator: it must refuse or calculate, never crash,
// and a second calculation of the same expression must give the same outcome.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "system/debug/debug.h"
#include "system/math/general/expr.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setVerbose(0);  // level-0 messages are not printed
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    text.resize(strlen(text.c_str()));  // the evaluator reads a C string
    Expr *expr = exprCreateExpression(text.c_str());
    exprCalculateExpression(expr);
    int error = expr->error;
    double result = expr->result;
    exprCalculateExpression(expr);
    if (expr->error != error || (expr->result != result && result == result)) {
        fprintf(stderr, "second calculation differs: %d %g, then %d %g\n", error, result, expr->error, expr->result);
        __builtin_trap();
    }
    exprFreeExpression(expr);
    return 0;
}
