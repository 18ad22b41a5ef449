/*
 * Evaluates script code with Duktape's protected call, so a script error comes back as text.
 */
#include "scriptEval.h"

std::string scriptEval(duk_context *ctx, const std::string &code)
{
    bool failed = duk_peval_string(ctx, code.c_str()) != 0;
    // Copied before the pop, because Duktape owns the string.
    std::string text = (failed ? "error: " : "") + std::string(duk_safe_to_string(ctx, -1));
    duk_pop(ctx);
    return text;
}
