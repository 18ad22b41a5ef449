#include "system/math/general/expr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "system/debug/debug.h"

typedef std::list<ExprNode>::iterator NodeIt;

// Logs at level 0 under the name of the evaluator step the message belongs to.
#define exprLog(function, ...) debugPrintf(__FILE__, function, __LINE__, LOG_PLAIN, __VA_ARGS__)

static const double PI_VALUE = 3.141592653589793;

// One entry of the function table: id, name, parameters, description, computation.
struct ExprFunction {
    int id;
    const char *name;
    int params;
    const char *description;
    double (*compute)(double, double);
};

static const ExprFunction FUNCTIONS[] = {
    {100, "sqrt", 1, "square root", [](double x, double) { return std::sqrt(x); }},
    {101, "sinf", 1, "sine", [](double x, double) { return std::sin(x); }},
    {102, "sin", 1, "sine", [](double x, double) { return std::sin(x); }},
    {103, "cosf", 1, "cosine", [](double x, double) { return std::cos(x); }},
    {104, "cos", 1, "cosine", [](double x, double) { return std::cos(x); }},
    {105, "tanf", 1, "tangent", [](double x, double) { return std::tan(x); }},
    {106, "tan", 1, "tangent", [](double x, double) { return std::tan(x); }},
    {107, "powf", 2, "raise x to the power of y, x^y", [](double x, double y) { return std::pow(x, y); }},
    {108, "pow", 2, "raise x to the power of y, x^y", [](double x, double y) { return std::pow(x, y); }},
    {109, "acos", 1, "arc cosine", [](double x, double) { return std::acos(x); }},
    {110, "asin", 1, "arc sine", [](double x, double) { return std::asin(x); }},
    {111, "atan", 1, "one-parameter arc tangent", [](double x, double) { return std::atan(x); }},
    {112, "atan2", 2, "two-parameter arc tangent", [](double x, double y) { return std::atan2(x, y); }},
    {113, "cosh", 1, "hyperbolic cosine", [](double x, double) { return std::cosh(x); }},
    {114, "sinh", 1, "hyperbolic sine", [](double x, double) { return std::sinh(x); }},
    {115, "tanh", 1, "hyperbolic tangent", [](double x, double) { return std::tanh(x); }},
    {116, "log", 1, "natural logarithm", [](double x, double) { return std::log(x); }},
    {117, "log10", 1, "base-10 logarithm", [](double x, double) { return std::log10(x); }},
    {118, "hypot", 2, "hypotenuse, sqrt(x^2 + y^2)", [](double x, double y) { return std::hypot(x, y); }},
    {119, "fmod", 2, "floating-point remainder (modulus)", [](double x, double y) { return std::fmod(x, y); }},
    {120, "fabs", 1, "absolute value of a floating-point number", [](double x, double) { return std::fabs(x); }},
    {121, "floor", 1, "the largest integer not greater than parameter", [](double x, double) { return std::floor(x); }},
    {122, "ceil", 1, "the smallest integer not less than parameter", [](double x, double) { return std::ceil(x); }},
    {123, "exp", 1, "exponential function", [](double x, double) { return std::exp(x); }},
    {124, "expl", 1, "exponential function", [](double x, double) { return (double)std::exp((long double)x); }},
    {125, "expf", 1, "exponential function", [](double x, double) { return (double)std::exp((float)x); }},
    {126, "exp2", 1, "raise 2 to the power of x, 2^x", [](double x, double) { return std::exp2(x); }},
    {127, "exp2l", 1, "raise 2 to the power of x, 2^x",
     [](double x, double) { return (double)std::exp2((long double)x); }},
    {128, "exp2f", 1, "raise 2 to the power of x, 2^x", [](double x, double) { return (double)std::exp2((float)x); }},
};
static_assert(sizeof(FUNCTIONS) / sizeof(FUNCTIONS[0]) == EXPR_FUNCTION_LAST - EXPR_FUNCTION_FIRST + 1,
              "every function id has its table entry");

// Kinds of the token being read.
enum PendingKind { PENDING_NONE, PENDING_NUMBER, PENDING_NAME, PENDING_OPERATOR };

// The tokenizer's state: the expression and its one pending token.
struct Tokenizer {
    Expr *expr;
    char token[EXPR_TOKEN_SIZE];
    int length;
    PendingKind kind;
    int start;  // position of the pending token's first character
};

static bool isDigitOrPoint(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

static bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

static bool isWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

static bool isFunction(int type)
{
    return type >= EXPR_FUNCTION_FIRST && type <= EXPR_FUNCTION_LAST;
}

// Returns the node type of an operator character, or 0.
static int operatorType(char c)
{
    switch (c) {
    case '(': return EXPR_NODE_OPEN;
    case ')': return EXPR_NODE_CLOSE;
    case ',': return EXPR_NODE_COMMA;
    case '+': return EXPR_NODE_PLUS;
    case '-': return EXPR_NODE_MINUS;
    case '/': return EXPR_NODE_DIVIDE;
    case '*': return EXPR_NODE_MULTIPLY;
    default: return 0;
    }
}

// Returns the function of a name, or null.
static const ExprFunction *findFunction(const char *name)
{
    for (const ExprFunction &function : FUNCTIONS) {
        if (strcmp(function.name, name) == 0) {
            return &function;
        }
    }
    return nullptr;
}

// Returns the table entry of a function id (which must be one).
static const ExprFunction &functionById(int id)
{
    engineAssert(isFunction(id));
    return FUNCTIONS[id - EXPR_FUNCTION_FIRST];
}

// Returns the variable of a name, or null.
static const ExprVariable *findVariable(const Expr *expr, const std::string &name)
{
    for (const ExprVariable &variable : expr->variables) {
        if (variable.name == name) {
            return &variable;
        }
    }
    return nullptr;
}

// Appends the pending token as a node; false (logged) when a number cannot be read.
static bool endToken(Tokenizer *t)
{
    if (t->kind == PENDING_NONE) {
        return true;
    }
    t->token[t->length] = '\0';
    ExprNode node = {0, 0, 0, 0, t->token};
    if (t->kind == PENDING_NUMBER) {
        char *end = nullptr;
        node.value = strtod(t->token, &end);
        node.type = EXPR_NODE_NUMBER;
        if (end == t->token || *end != '\0') {
            exprLog("parseExpression", "Could not parse number '%s' in position %d\n", t->token, t->start);
            return false;
        }
    } else if (t->kind == PENDING_NAME) {
        const char *name = t->token[0] == '-' || t->token[0] == '+' ? t->token + 1 : t->token;
        node.negate = t->token[0] == '-';
        const ExprFunction *function = findFunction(name);
        node.type = function ? function->id : EXPR_NODE_VARIABLE;
    } else {
        node.type = operatorType(t->token[0]);
    }
    t->expr->nodes.push_back(node);
    t->kind = PENDING_NONE;
    t->length = 0;
    return true;
}

// Adds a character to the pending token; false (logged) when the token would be too long.
static bool addToToken(Tokenizer *t, char c, int position)
{
    if (t->length >= EXPR_TOKEN_SIZE - 1) {
        t->token[t->length] = '\0';
        exprLog("parseExpression", "Could not parse '%s%c' in position %d: a token has at most %d characters\n",
                t->token, c, position, EXPR_TOKEN_SIZE - 1);
        return false;
    }
    if (t->length == 0) {
        t->start = position;
    }
    t->token[t->length++] = c;
    return true;
}

// Starts a new pending token of kind with its first character.
static bool startToken(Tokenizer *t, PendingKind kind, char c, int position)
{
    t->kind = kind;
    t->length = 0;
    return addToToken(t, c, position);
}

// True when a pending + or - becomes the sign of what follows: nothing or an operator before it.
static bool takesSign(const Tokenizer *t, char next)
{
    if (t->kind != PENDING_OPERATOR || (t->token[0] != '+' && t->token[0] != '-')) {
        return false;
    }
    if (!isDigitOrPoint(next) && !isNameStart(next)) {
        return false;
    }
    if (t->expr->nodes.empty()) {
        return true;
    }
    int previous = t->expr->nodes.back().type;
    return previous == EXPR_NODE_PLUS || previous == EXPR_NODE_MINUS || previous == EXPR_NODE_DIVIDE ||
           previous == EXPR_NODE_MULTIPLY || previous == EXPR_NODE_OPEN || previous == EXPR_NODE_COMMA;
}

// Logs a character that belongs to no token, pointing at it under the expression.
static void reportBadCharacter(const Tokenizer *t, char c, int position)
{
    char token[EXPR_TOKEN_SIZE + 1];
    snprintf(token, sizeof(token), "%.*s%c", t->length, t->token, c);
    exprLog("parseExpression", "%s\n%*s^\nCould not parse '%s' in position %d\n", t->expr->text.c_str(), position, "",
            token, position);
}

// Reads one character into the tokenizer; false (logged) when the text cannot be tokenized.
static bool readCharacter(Tokenizer *t, char c, int position)
{
    if (isWhitespace(c)) {
        return endToken(t);
    }
    if (!isDigitOrPoint(c) && !isNameStart(c) && !operatorType(c)) {
        reportBadCharacter(t, c, position);
        return false;
    }
    if (t->kind == PENDING_OPERATOR) {
        if (takesSign(t, c)) {
            t->kind = isDigitOrPoint(c) ? PENDING_NUMBER : PENDING_NAME;
            return addToToken(t, c, position);
        }
        if (!endToken(t)) {
            return false;
        }
    }
    if (isDigitOrPoint(c)) {
        return t->kind == PENDING_NONE ? startToken(t, PENDING_NUMBER, c, position) : addToToken(t, c, position);
    }
    if (isNameStart(c)) {
        if (t->kind == PENDING_NAME) {
            return addToToken(t, c, position);
        }
        return endToken(t) && startToken(t, PENDING_NAME, c, position);
    }
    return endToken(t) && startToken(t, PENDING_OPERATOR, c, position);
}

// Splits the text into nodes; false (logged) on a character or token that cannot be read.
static bool parseExpression(Expr *expr)
{
    Tokenizer t = {expr, {0}, 0, PENDING_NONE, 0};
    const char *text = expr->text.c_str();
    for (int position = 0; text[position]; position++) {
        if (!readCharacter(&t, text[position], position)) {
            return false;
        }
    }
    return endToken(&t);
}

// Gives a computed node its value and the value's text ("%f" without trailing zeros).
static void setNumber(ExprNode *node, double value)
{
    char text[512];
    snprintf(text, sizeof(text), "%f", value);
    char *point = strchr(text, '.');
    if (point) {
        char *last = text + strlen(text) - 1;
        while (last > point && *last == '0') {
            *last-- = '\0';
        }
        if (last == point) {
            *last = '\0';
        }
    }
    node->type = EXPR_NODE_NUMBER;
    node->value = value;
    node->negate = 0;
    node->functionBracket = 0;
    node->text = text;
}

static double getFunctionDoubleValue(Expr *expr, NodeIt function);

// Returns the value of an operand node: a number, a variable or a function call.
static double getOperatorDoubleValue(Expr *expr, NodeIt node)
{
    if (node->type == EXPR_NODE_NUMBER) {
        return node->value;
    }
    if (node->type == EXPR_NODE_VARIABLE) {
        const char *name = node->text.c_str();
        const ExprVariable *variable = findVariable(expr, name[0] == '-' || name[0] == '+' ? name + 1 : name);
        if (!variable) {
            // NOTE: an unknown name is 0 with its line, and the calculation goes on (x+1 gives 1).
            exprLog("getOperatorDoubleValue", "getOperatorDoubleValue: could not find variable '%s'!\n",
                    node->text.c_str());
            return 0;
        }
        return node->negate ? -*variable->value : *variable->value;
    }
    if (isFunction(node->type)) {
        return getFunctionDoubleValue(expr, node);
    }
    exprLog("getOperatorDoubleValue", "getOperatorDoubleValue: invalid operator type: %d!\n", node->type);
    expr->failed = 1;
    return 0;
}

// Reads the arguments of a call starting at its "(": at most two, separated by ",". Returns the
// node after the last one, or end when an argument is missing (logged).
static NodeIt readArguments(Expr *expr, NodeIt open, const ExprFunction &function, double *arguments)
{
    NodeIt node = open;
    for (int i = 0; i < function.params; i++) {
        ++node;
        if (i > 0 && node != expr->nodes.end() && node->type == EXPR_NODE_COMMA) {
            ++node;
        }
        if (node == expr->nodes.end() || node->type == EXPR_NODE_CLOSE) {
            exprLog("getFunctionDoubleValue", "Error parsing function '%s', not enough params given!\n", function.name);
            return expr->nodes.end();
        }
        arguments[i] = getOperatorDoubleValue(expr, node);
    }
    return std::next(node);
}

// Calls the function of a node with the arguments in its brackets; the node becomes the result.
static double getFunctionDoubleValue(Expr *expr, NodeIt functionNode)
{
    const ExprFunction &function = functionById(functionNode->type);
    NodeIt open = std::next(functionNode);
    double value = 0;
    if (open == expr->nodes.end() || open->type != EXPR_NODE_OPEN) {
        exprLog("getFunctionDoubleValue", "Parse error! Function '%s' missing opening bracket from function start!\n",
                function.name);
    } else {
        double arguments[2] = {0, 0};
        NodeIt close = readArguments(expr, open, function, arguments);
        if (close != expr->nodes.end() && close->type == EXPR_NODE_CLOSE && close->functionBracket) {
            value = function.compute(arguments[0], arguments[1]);
            value = functionNode->negate ? -value : value;
            expr->nodes.erase(open, std::next(close));
            setNumber(&*functionNode, value);
            return value;
        }
        if (close != expr->nodes.end() && close->type == EXPR_NODE_COMMA) {
            exprLog("getFunctionDoubleValue",
                    "Parse error! Function '%s' has too many parameters. Function should have %d parameters!\n",
                    function.name, function.params);
        } else {
            exprLog("getFunctionDoubleValue",
                    "Parse error! Function '%s' requires closing bracket to end of the function!\n", function.name);
        }
    }
    expr->failed = 1;
    setNumber(&*functionNode, 0);
    return 0;
}

// True when a node can be an operand.
static bool isOperand(const ExprNode &node)
{
    return node.type == EXPR_NODE_NUMBER || node.type == EXPR_NODE_VARIABLE || isFunction(node.type);
}

// Computes one binary operation in place: the left operand (or the operator when there is none)
// becomes the result. Returns the node after it.
static NodeIt applyOperator(Expr *expr, NodeIt op, NodeIt first, NodeIt close)
{
    NodeIt end = expr->nodes.end();
    NodeIt left = op != first ? std::prev(op) : end;
    NodeIt right = std::next(op) != close ? std::next(op) : end;
    if (left == end || right == end || !isOperand(*left) || !isOperand(*right)) {
        exprLog("calculateSubExpression", "Could not parse expression '%s%s%s'\n",
                left != end ? left->text.c_str() : "", op->text.c_str(), right != end ? right->text.c_str() : "");
        expr->failed = 1;
    }
    double a = left != end && isOperand(*left) ? getOperatorDoubleValue(expr, left) : 0;
    double b = right != end && isOperand(*right) ? getOperatorDoubleValue(expr, right) : 0;
    double value = 0;
    switch (op->type) {
    case EXPR_NODE_MULTIPLY: value = a * b; break;
    case EXPR_NODE_PLUS: value = a + b; break;
    case EXPR_NODE_MINUS: value = a - b; break;
    default:
        if (b == 0) {
            exprLog("calculateSubExpression", "Division by zero in '%s/%s'\n", left != end ? left->text.c_str() : "",
                    right != end ? right->text.c_str() : "");
            expr->failed = 1;
        } else {
            value = a / b;
        }
    }
    NodeIt result = left != end ? left : op;
    if (right != end) {
        expr->nodes.erase(right);
    }
    if (result != op) {
        expr->nodes.erase(op);
    }
    setNumber(&*result, value);
    return std::next(result);
}

// One left-to-right pass over the range after open (or from the start) up to close for two operators.
static void operatorPass(Expr *expr, NodeIt open, NodeIt close, int typeA, int typeB, bool callFunctions)
{
    auto first = [&] { return open == expr->nodes.end() ? expr->nodes.begin() : std::next(open); };
    for (NodeIt node = first(); node != close;) {
        if (callFunctions && isFunction(node->type)) {
            getFunctionDoubleValue(expr, node);
            ++node;
        } else if (node->type == typeA || node->type == typeB) {
            node = applyOperator(expr, node, first(), close);
        } else {
            ++node;
        }
    }
}

// Evaluates the nodes between open and close (open end: from the start); then the brackets go,
// or stay marked as the brackets of the function before them.
static void calculateSubExpression(Expr *expr, NodeIt open, NodeIt close)
{
    operatorPass(expr, open, close, EXPR_NODE_MULTIPLY, EXPR_NODE_DIVIDE, true);
    operatorPass(expr, open, close, EXPR_NODE_PLUS, EXPR_NODE_MINUS, false);
    if (open == expr->nodes.end()) {
        return;
    }
    if (open != expr->nodes.begin() && isFunction(std::prev(open)->type)) {
        open->functionBracket = 1;
        close->functionBracket = 1;
    } else {
        expr->nodes.erase(open);
        expr->nodes.erase(close);
    }
}

// Refuses unbalanced brackets before anything is evaluated.
static bool checkExpression(Expr *expr)
{
    int depth = 0;
    for (const ExprNode &node : expr->nodes) {
        depth += node.type == EXPR_NODE_OPEN ? 1 : node.type == EXPR_NODE_CLOSE ? -1 : 0;
        if (depth < 0) {
            exprLog("exprCalculateExpression", "Parse error! Excessive closing bracket in expression.\n");
            return false;
        }
    }
    if (depth > 0) {
        exprLog("exprCalculateExpression", "Parse error! Excessive open bracket in expression.\n");
        return false;
    }
    return true;
}

// Evaluates every bracket pair, innermost and leftmost first, then the whole list.
static void evaluateNodes(Expr *expr)
{
    std::vector<NodeIt> opens;
    for (NodeIt node = expr->nodes.begin(); node != expr->nodes.end();) {
        NodeIt next = std::next(node);
        if (node->type == EXPR_NODE_OPEN && !node->functionBracket) {
            opens.push_back(node);
        } else if (node->type == EXPR_NODE_CLOSE && !node->functionBracket) {
            engineAssert(!opens.empty());
            NodeIt open = opens.back();
            opens.pop_back();
            calculateSubExpression(expr, open, node);
        }
        node = next;
    }
    calculateSubExpression(expr, expr->nodes.end(), expr->nodes.end());
}

Expr *exprCreateExpression(const char *text)
{
    Expr *expr = new Expr();
    expr->text = text ? text : "";
    expr->variables.push_back({"M_PI", &PI_VALUE});
    expr->error = 0;
    expr->result = 0;
    expr->failed = 0;
    return expr;
}

// Ends a calculation that could not give one value.
static void failCalculation(Expr *expr)
{
    exprLog("exprCalculateExpression", "Calculation failed due to a parse error!\n");
    expr->error = 1;
    expr->result = expr->nodes.empty() || !isOperand(expr->nodes.front()) ? 0 : expr->nodes.front().value;
}

void exprCalculateExpression(Expr *expr)
{
    engineAssert(expr);
    expr->nodes.clear();
    expr->failed = 0;
    if (expr->text.size() > EXPR_TEXT_MAX) {
        exprLog("exprCalculateExpression", "Expression of %zu characters refused: at most %zu\n", expr->text.size(),
                EXPR_TEXT_MAX);
        failCalculation(expr);
        return;
    }
    if (!parseExpression(expr) || !checkExpression(expr)) {
        failCalculation(expr);
        return;
    }
    if (expr->nodes.empty()) {
        exprLog("exprCalculateExpression", "Calculation failed: the expression is empty!\n");
        expr->error = 1;
        expr->result = 0;
        return;
    }
    evaluateNodes(expr);
    if (expr->failed || expr->nodes.size() != 1 || !isOperand(expr->nodes.front())) {
        failCalculation(expr);
        return;
    }
    expr->result = getOperatorDoubleValue(expr, expr->nodes.begin());
    expr->error = 0;
}

void exprFreeExpression(Expr *expr)
{
    if (!expr) {
        exprLog("exprFreeExpression", "exprFreeExpression: expression is null!\n");
        return;
    }
    delete expr;
}
