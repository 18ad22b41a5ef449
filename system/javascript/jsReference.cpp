// The script reference's texts of the functions declared by their argument kinds: the argument
// list and the wrong-argument text, derived from the kinds.
#include <string>
#include <vector>

#include "system/datatypes/handle.h"
#include "system/javascript/javascript.h"

// Splits a list of argument names at the ", " that stand outside parentheses and quotes.
static std::vector<std::string> splitNames(const char *names)
{
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    bool quoted = false;
    for (const char *c = names ? names : ""; *c; c++) {
        if (*c == '"') {
            quoted = !quoted;
        } else if (!quoted && (*c == '(' || *c == ')')) {
            depth += *c == '(' ? 1 : -1;
        } else if (!quoted && depth == 0 && c[0] == ',' && c[1] == ' ') {
            parts.push_back(part);
            part.clear();
            c++;
            continue;
        }
        part += *c;
    }
    if (!part.empty()) {
        parts.push_back(part);
    }
    return parts;
}

// Replaces every placeholder in text by value.
static void replaceAll(std::string &text, const std::string &placeholder, const std::string &value)
{
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

// Fills in a kind's text: its range and its object kind's name.
static std::string kindText(const char *text, const JsKind &kind)
{
    std::string filled = text ? text : "";
    replaceAll(filled, "{min}", std::to_string(kind.minimum));
    replaceAll(filled, "{max}", std::to_string(kind.maximum));
    replaceAll(filled, "{kind}", kindName(kind.objectKind));
    return filled;
}

// The script arguments each name of a kind stands for: one per name, or all that are left.
static unsigned namesOf(const JsKind &kind)
{
    return kind.width == 0 ? 1 : kind.width;
}

std::string jsReferenceArguments(const JsFunction &function)
{
    if (!function.kinds) {
        return function.arguments ? function.arguments : "";
    }
    if (function.kindCount == 0) {
        return "none";
    }
    std::vector<std::string> names = splitNames(function.arguments);
    std::string text;
    size_t at = 0;
    for (unsigned k = 0; k < function.kindCount; k++) {
        const JsKind &kind = *function.kinds[k];
        for (unsigned n = 0; n < namesOf(kind); n++, at++) {
            if (at >= names.size()) {
                return "";  // fewer names than arguments: left undocumented
            }
            size_t space = names[at].find(' ');
            std::string name = names[at].substr(0, space);
            std::string note = space == std::string::npos ? "" : names[at].substr(space);
            text += (text.empty() ? "" : ", ") + name + (kind.optional && kind.width ? "?" : "") + ": " +
                    kindText(kind.text, kind) + note;
        }
    }
    return at == names.size() ? text : "";
}

// "argument 2", "arguments 2 and 3", "arguments 2 to 4", "arguments 1, 3 and 5".
static std::string positionsText(const std::vector<unsigned> &positions)
{
    if (positions.size() == 1) {
        return "argument " + std::to_string(positions[0]);
    }
    bool contiguous = positions.back() - positions.front() + 1 == positions.size();
    if (contiguous && positions.size() > 2) {
        return "arguments " + std::to_string(positions.front()) + " to " + std::to_string(positions.back());
    }
    std::string text = "arguments ";
    for (size_t i = 0; i < positions.size(); i++) {
        text += (i == 0 ? "" : i + 1 == positions.size() ? " and " : ", ") + std::to_string(positions[i]);
    }
    return text;
}

std::string jsReferenceWrongArguments(const JsFunction &function)
{
    std::string note = function.onWrongArgument ? function.onWrongArgument : "";
    if (!function.kinds) {
        return note;
    }
    // The positions of each refused clause, in the order the clauses first appear: kinds that
    // refuse alike (an optional and a required array, say) share one clause.
    std::vector<std::string> refused;
    std::vector<std::vector<unsigned>> positions;
    unsigned position = 1;
    for (unsigned k = 0; k < function.kindCount; k++) {
        const JsKind *kind = function.kinds[k];
        std::string clause = kind->refused ? kindText(kind->refused, *kind) : "";
        size_t slot = 0;
        while (slot < refused.size() && refused[slot] != clause) {
            slot++;
        }
        if (slot == refused.size()) {
            refused.push_back(clause);
            positions.emplace_back();
        }
        for (unsigned w = 0; w < kind->width; w++) {
            positions[slot].push_back(position++);
        }
    }
    std::vector<std::string> clauses;
    for (size_t i = 0; i < refused.size(); i++) {
        if (!refused[i].empty() && !positions[i].empty()) {
            std::string clause = refused[i];
            replaceAll(clause, "{at}", positionsText(positions[i]));
            clauses.push_back(clause);
        }
    }
    std::string text;
    if (function.kindCount == 0) {
        text = "Takes no arguments; extra arguments are ignored.";
    } else if (clauses.empty()) {
        text = "Never refuses.";
    } else {
        text = "Refused with one log line, the call ignored: ";
        for (size_t i = 0; i < clauses.size(); i++) {
            text += (i == 0 ? "" : "; ") + clauses[i];
        }
        text += ".";
        if (function.resultWhenRefused) {
            text += std::string(" The result is then ") + function.resultWhenRefused + ".";
        }
    }
    return note.empty() ? text : text + " " + note;
}
