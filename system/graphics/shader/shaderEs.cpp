#include "system/graphics/shader/shaderEs.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "system/graphics/shader/shader.h"

constexpr long ES_HIGHEST_DESKTOP_VERSION = 120;  // GLSL versions whose shaders ES 1.00 may run

// Fragment shaders have no default float precision in ES 1.00: the highest the GPU offers.
// NOTE: "precision" and its qualifier are apart by a tab. A GL layer that puts declarations in
// front of a shader (the browser's emulation of GL 1.x puts its varyings there) adds its own
// default precision on top only when it finds none written with spaces; this one then comes
// again after those declarations, which ES allows.
static const char *const FRAGMENT_PRECISION =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
    "precision\thighp float;\n"
    "#else\n"
    "precision\tmediump float;\n"
    "#endif\n";

// Skips spaces and tabs.
static const char *skipBlanks(const char *at)
{
    while (*at == ' ' || *at == '\t') {
        at++;
    }
    return at;
}

// Returns the directive word of a preprocessor line ("version", "extension"), or an empty text.
static std::string directive(const char *line, const char *end)
{
    const char *at = skipBlanks(line);
    if (at >= end || *at != '#') {
        return "";
    }
    at = skipBlanks(at + 1);
    const char *word = at;
    while (at < end && ((*at >= 'a' && *at <= 'z') || (*at >= 'A' && *at <= 'Z'))) {
        at++;
    }
    return std::string(word, at);
}

// True when the source states a default float precision of its own.
static bool declaresFloatPrecision(const char *source)
{
    for (const char *at = strstr(source, "precision"); at; at = strstr(at + 1, "precision")) {
        const char *after = at + strlen("precision");
        bool wordStart = at == source || !(isalnum((unsigned char)at[-1]) || at[-1] == '_');
        if (!wordStart || !(*after == ' ' || *after == '\t')) {
            continue;
        }
        const char *end = strchr(after, ';');
        std::string statement(after, end ? end : after + strlen(after));
        if (statement.find("float") != std::string::npos) {
            return true;
        }
    }
    return false;
}

int shaderEsTranslate(const char *source, unsigned type, std::string *out)
{
    out->clear();
    // The lines up to the last leading directive (#version, #extension): the precision goes after.
    int lineNumber = 1, precisionLine = 1;
    size_t precisionAt = 0;
    for (const char *line = source; *line;) {
        const char *end = strchr(line, '\n');
        const char *next = end ? end + 1 : line + strlen(line);
        if (!end) {
            end = next;
        }
        std::string word = directive(line, end);
        if (word == "version") {
            long version = strtol(strstr(line, "version") + strlen("version"), nullptr, 10);
            if (version > ES_HIGHEST_DESKTOP_VERSION && version != 100) {
                *out = "asks for GLSL " + std::to_string(version / 100) + "." + std::to_string(version % 100) +
                       ", the browser runs GLSL ES 1.00 (shaders up to #version 120)";
                return 0;
            }
            out->append(next > end ? "\n" : "");  // the line stays, empty
            precisionAt = out->size();
            precisionLine = lineNumber + 1;
        } else {
            out->append(line, next);
            if (word == "extension") {
                precisionAt = out->size();
                precisionLine = lineNumber + 1;
            }
        }
        line = next;
        lineNumber++;
    }
    // Lines put in front (here or by the GL) must not move the author's line numbers.
    std::string inserted = type == SHADER_TYPE_FRAGMENT && !declaresFloatPrecision(source) ? FRAGMENT_PRECISION : "";
    inserted += "#line " + std::to_string(precisionLine) + "\n";
    out->insert(precisionAt, inserted);
    return 1;
}
