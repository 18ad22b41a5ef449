// Arithmetic expressions from text: numbers, M_PI, + - * / with the usual precedence,
// parentheses and 29 functions of the C math library, calculated into a double.
#pragma once

#include <list>
#include <string>
#include <vector>

constexpr int EXPR_TOKEN_SIZE = 32;      // bytes of a token, terminator included: 31 characters at most
constexpr size_t EXPR_TEXT_MAX = 65536;  // characters of an expression; longer texts are refused

// Node types: tokens and computed values.
constexpr int EXPR_NODE_NUMBER = 1;
constexpr int EXPR_NODE_VARIABLE = 2;
constexpr int EXPR_NODE_OPEN = 10;
constexpr int EXPR_NODE_CLOSE = 11;
constexpr int EXPR_NODE_COMMA = 12;
constexpr int EXPR_NODE_PLUS = 13;
constexpr int EXPR_NODE_MINUS = 14;
constexpr int EXPR_NODE_DIVIDE = 15;
constexpr int EXPR_NODE_MULTIPLY = 16;
constexpr int EXPR_FUNCTION_FIRST = 100;  // function ids run from here to EXPR_FUNCTION_LAST
constexpr int EXPR_FUNCTION_LAST = 128;

// A named value an expression may use.
struct ExprVariable {
    std::string name;
    const double *value;
};

// One token, or the value computed in its place.
struct ExprNode {
    double value;
    int type;
    int functionBracket;  // 1: a bracket that belongs to a function call
    int negate;           // 1: a name written with a leading minus
    std::string text;
};

struct Expr {
    std::string text;                     // own copy of the expression
    std::vector<ExprVariable> variables;  // M_PI
    std::list<ExprNode> nodes;            // tokens in text order, consumed by the calculation
    int error;                            // 0 success, 1 failure of the last calculation
    double result;                        // value of the last calculation
    int failed;                           // set by a refused step of the running calculation
};

// Returns a new expression holding a copy of text (null reads as ""), with the variable M_PI.
Expr *exprCreateExpression(const char *text);
// Tokenizes and evaluates from scratch; sets result and error (0 success, 1 failure, with a log line).
void exprCalculateExpression(Expr *expr);
// Frees the expression; a null expression is logged and ignored.
void exprFreeExpression(Expr *expr);
