/*
 * Feeds desktop GLSL sources to shaderEsTranslate and compares the whole output text. On success
 * the output holds the translated shader, on refusal the reason, and the return value tells the
 * two apart.
 */
#include <gtest/gtest.h>

#include <string>

#include "system/graphics/shader/shader.h"
#include "system/graphics/shader/shaderEs.h"

namespace {

// GLSL ES gives fragment shaders no default float precision, and highp is optional there, hence
// the macro test.
const std::string PRECISION =
    "#ifdef GL_FRAGMENT_PRECISION_HIGH\nprecision\thighp float;\n#else\nprecision\tmediump float;\n#endif\n";

TEST(ShaderEsTest, TakesTheVersionOutAddsFragmentPrecisionAndKeepsLineNumbers)
{
    const struct {
        const char *name;
        unsigned type;
        const char *source;
        std::string expected;
    } CASES[] = {
        {"fragment with a version", SHADER_TYPE_FRAGMENT, "#version 110\nvoid main() {}\n",
         "\n" + PRECISION + "#line 2\nvoid main() {}\n"},
        {"fragment without one", SHADER_TYPE_FRAGMENT, "// sky\nvoid main() {}",
         PRECISION + "#line 1\n// sky\nvoid main() {}"},
        {"vertex", SHADER_TYPE_VERTEX, "  #  version 120\nvoid main() {}\n", "\n#line 2\nvoid main() {}\n"},
        {"precision of its own", SHADER_TYPE_FRAGMENT, "precision mediump float;\nvoid main() {}\n",
         "#line 1\nprecision mediump float;\nvoid main() {}\n"},
        {"only an int precision", SHADER_TYPE_FRAGMENT, "precision lowp int;\n",
         PRECISION + "#line 1\nprecision lowp int;\n"},
        {"extensions first", SHADER_TYPE_FRAGMENT,
         "#version 110\n#extension GL_OES_standard_derivatives : enable\nvoid main() {}\n",
         "\n#extension GL_OES_standard_derivatives : enable\n" + PRECISION + "#line 3\nvoid main() {}\n"},
        {"ES already", SHADER_TYPE_VERTEX, "#version 100\n", "\n#line 2\n"},
        {"empty", SHADER_TYPE_VERTEX, "", "#line 1\n"},
    };
    for (const auto &c : CASES) {
        std::string out;
        EXPECT_EQ(shaderEsTranslate(c.source, c.type, &out), 1) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(ShaderEsTest, RefusesVersionsTheBrowserCannotRunAndSaysWhy)
{
    const struct {
        const char *source;
        const char *reason;
    } CASES[] = {
        {"#version 130\nvoid main() {}\n", "asks for GLSL 1.30, the browser runs GLSL ES 1.00 (shaders up to #version 120)"},
        {"// light\n#version 330 core\n", "asks for GLSL 3.30, the browser runs GLSL ES 1.00 (shaders up to #version 120)"},
    };
    for (const auto &c : CASES) {
        std::string out;
        EXPECT_EQ(shaderEsTranslate(c.source, SHADER_TYPE_FRAGMENT, &out), 0) << c.source;
        // The output must be the reason alone, with no shader text.
        EXPECT_EQ(out, c.reason);
    }
}

}  // namespace
