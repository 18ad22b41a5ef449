/*
 * Starts a small scripted demo that declares GLSL shaders and programs from files, then checks the
 * programs by the colour of a drawn quad and everything else by the log. SetUp writes the shader
 * files, startWith writes the timeline and starts the demo, and after that run evaluates script
 * code against the programs built at start-up. A program activated in run stays current in GL, so
 * drawQuad, called from native code, draws with it.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "glContext.h"
#include "logCapture.h"
#include "scriptedDemo.h"
#include "system/graphics/shader/shader.h"
#include "system/javascript/javascript.h"
#include "system/player/player.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

namespace {

// Passes positions through untransformed, so coordinates from -1 to 1 fill the window whatever the
// matrices hold.
const char VERTEX[] = "void main() { gl_Position = gl_Vertex; }\n";
const char COLOUR[] = "uniform vec4 colour; void main() { gl_FragColor = colour; }\n";
const char TINT3[] = "uniform vec3 tint; void main() { gl_FragColor = vec4(tint, 1.0); }\n";
// Uses a name that is declared nowhere, so compiling fails.
const char BROKEN[] = "void main() { gl_FragColor = undeclared; }\n";
// Compiles by itself but reads a varying that VERTEX never writes, so the fault appears only at
// linking.
const char NEEDS_VARYING[] = "varying vec4 fromVertex; void main() { gl_FragColor = fromVertex; }\n";

// A demo that declares shaders from files and draws with them from native code.
class ShaderTest : public testing::Test {
protected:
    ScriptedDemo demo;
    std::string log;

    void SetUp() override
    {
        demo.write("data/plain.vs", VERTEX);
        demo.write("data/colour.fs", COLOUR);
        // The upper-case extension checks that the shader type is found without regard to case.
        demo.write("data/tint.FS", TINT3);
        demo.write("data/broken.fs", BROKEN);
        demo.write("data/varying.fs", NEEDS_VARYING);
        // Valid shader text under an extension that names no shader type.
        demo.write("data/notes.glsl", VERTEX);
    }
    // Declares the timeline's shaders, starts the demo and keeps the start-up log.
    void startWith(const std::string &declarations)
    {
        demo.writeDemo("", declarations);
        // The capture surrounds only the start, so log holds what declaring, compiling and linking
        // printed.
        logCaptureStart();
        demo.start();
        log = logCaptureStop();
    }
    // Runs script code and returns its log.
    static std::string run(const std::string &code)
    {
        logCaptureStart();
        jsEvalString(code.c_str());
        return logCaptureStop();
    }
    // Draws a full-window quad and returns the pixel in the middle.
    static uint32_t drawQuad()
    {
        // Keeps depths left by an earlier draw from rejecting the quad.
        glDisable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Shows only through the fixed-function pipeline, as the fragment shaders here take their
        // colour from uniforms.
        glColor3f(0, 0, 1);
        glRectf(-1, -1, 1, 1);
        return glTestPixel(32, 32);
    }
};

// Both programs share one vertex shader. A shader and a program have to be declared before the
// call that joins them by name.
const char GOOD_PROGRAMS[] = R"(
    addShader("vertex", "plain.vs");
    addShader("colour", "colour.fs");
    addShader("tint", "tint.FS");
    addShaderProgram("flat");
    addShaderToProgramByName("flat", "vertex");
    addShaderToProgramByName("flat", "colour");
    addShaderProgram("tinted");
    addShaderToProgramByName("tinted", "vertex");
    addShaderToProgramByName("tinted", "tint");)";

TEST_F(ShaderTest, ProgramsAreBuiltOnceAndUsedByName)
{
    startWith(GOOD_PROGRAMS);
    EXPECT_EQ(countOccurrences(log, "ERROR:"), 0) << log;
    EXPECT_NE(log.find("'initShaders' duration:"), std::string::npos);
    // The program is activated first because uniform locations are looked up in the active
    // program.
    run("activateShaderProgram('flat'); glUniform4f(getUniformLocation('colour'), 1, 0, 0, 1);");
    EXPECT_EQ(drawQuad(), rgba(255, 0, 0));
    run("activateShaderProgram('tinted'); glUniformf(getUniformLocation('tint'), 0, 1, 0);");
    EXPECT_EQ(drawQuad(), rgba(0, 255, 0)) << "a .FS file is a fragment shader";
    // Drops the program used before as well: the quad turns blue, not the green of 'tinted'.
    run("activateShaderProgram('nothing');");
    EXPECT_EQ(drawQuad(), rgba(0, 0, 255)) << "an unknown name leaves the fixed-function pipeline";
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(ShaderTest, UniformSettersByArgumentCount)
{
    startWith(GOOD_PROGRAMS);
    run("activateShaderProgram('flat');");
    // The location counts as an argument, so the first call has one and no values, and the second
    // has six, one more than a location with four components.
    std::string invalid = run("glUniformf(getUniformLocation('colour')); glUniformi(1, 2, 3, 4, 5, 6);");
    EXPECT_NE(invalid.find("ERROR: Argument count invalid! count:'1'"), std::string::npos) << invalid;
    EXPECT_NE(invalid.find("ERROR: Argument count invalid! count:'6'"), std::string::npos);
    EXPECT_NE(invalid.find("glUniformi()"), std::string::npos);
    run("glUniformf(getUniformLocation('colour'), 0, 0, 1, 1);");
    EXPECT_EQ(drawQuad(), rgba(0, 0, 255));
    run("glUniformf(getUniformLocation('missing'), 1);");
    // A missing uniform has location -1, which GL ignores without an error. It must still be -1
    // after its way through the unsigned script value.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "a missing uniform through the unsigned location is ignored";
    run("glUniform1f(getUniformLocation('missing'), 1);");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "the fixed-count setters read the location the same way";
    // The constants are plain numbers in script: 0x84C5 is 33989 and 0x8512 is 34066.
    EXPECT_NE(run("debugPrint(GL_TEXTURE5 + ' ' + GL_REFLECTION_MAP);").find("33989 34066"), std::string::npos);
    run("disableShaderProgram();");
}

TEST_F(ShaderTest, CompileAndLinkFailuresAreReportedWithTheirLogs)
{
    startWith(R"(
        addShader("vertex", "plain.vs");
        addShader("broken", "broken.fs");
        addShader("varying", "varying.fs");
        addShaderProgram("fails to compile");
        addShaderToProgramByName("fails to compile", "broken");
        addShaderProgram("fails to link");
        addShaderToProgramByName("fails to link", "vertex");
        addShaderToProgramByName("fails to link", "varying");)");
    EXPECT_NE(log.find("ERROR: Failed to successfully compile shader 'broken/" + demo.path("data/broken.fs") +
                       "', log: "),
              std::string::npos)
        << log;
    // This is how the success message begins, so it must appear for 'vertex' and not for 'broken'.
    EXPECT_EQ(log.find("Shader 'broken' ("), std::string::npos) << "a shader that fails is never said to compile";
    EXPECT_NE(log.find("Shader 'vertex' ("), std::string::npos) << "one that builds is";
    // The name comes from the shader source, so finding it shows that the driver's text was passed
    // on.
    EXPECT_NE(log.find("undeclared"), std::string::npos) << "the driver's log names the fault";
    // Depending on the driver, a shader that failed to compile is either not attached or fails the link.
    EXPECT_TRUE(log.find("shader program 'fails to compile', 0<>1") != std::string::npos ||
                log.find("link shader program 'fails to compile'") != std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: Failed to successfully link shader program 'fails to link', log: "), std::string::npos);
    // The window caption also reports the failure.
    EXPECT_STREQ(windowGetCaption(), "GLSL ERROR");
}

TEST_F(ShaderTest, DeclarationsByFileAndName)
{
    // 'second' names a file already declared as 'first' and is not declared again, so joining it
    // fails. 'p' is declared twice but remains one program, and 'odd' is accepted by name although
    // its type is unknown.
    startWith(R"(
        addShader("first", "plain.vs");
        addShader("second", "plain.vs");
        addShader("odd", "notes.glsl");
        addShaderProgram("p");
        addShaderProgram("p");
        addShaderToProgramByName("p", "first");
        addShaderToProgramByName("p", "odd");
        addShaderToProgramByName("p", "second");
        addShaderToProgramByName("nobody", "first");)");
    EXPECT_NE(log.find("ERROR: Can't add shader 'second' to program 'p': the shader is not declared"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: Can't add shader 'first' to program 'nobody': the program is not declared"),
              std::string::npos);
    EXPECT_NE(log.find("Shader type not recognized for file '" + demo.path("data/notes.glsl") +
                       "'. Please use file extension '.vs' or '.fs'."),
              std::string::npos);
    EXPECT_NE(log.find("ERROR: Shader type not recognized! shader:'" + demo.path("data/notes.glsl") + "'"),
              std::string::npos);
    ShaderProgram *program = getShaderProgram("p");
    ASSERT_NE(program, nullptr);
    // 'first' and 'odd' are joined; the refused 'second' takes no slot.
    EXPECT_EQ(program->shaderCount, 2u);
    EXPECT_STREQ(program->shaders[0]->name, "first");
    // Attached against joined: 'odd' has no type to compile as, so one of two is attached.
    EXPECT_NE(log.find("Could not attached shaders properly to the shader program 'p', 1<>2"), std::string::npos);
    // Starting the demo builds programs but leaves none active.
    EXPECT_NE(run("debugPrint(getUniformLocation('x'))").find("No active shader program"), std::string::npos);
}

TEST_F(ShaderTest, NoShadersBuildsNothing)
{
    // A program is declared but no shader, so the build is skipped altogether, without even its
    // opening message.
    startWith("addShaderProgram('empty');");
    EXPECT_EQ(log.find("Initializing shaders"), std::string::npos);
    EXPECT_EQ(log.find("ERROR:"), std::string::npos);
}

// Each save of a shader file asks for a shallow refresh while paused, also saves within one second:
// the watch tells versions apart by their nanoseconds.
TEST_F(ShaderTest, EverySaveOfAShaderFileRequestsAShallowRefresh)
{
    // Shared by all versions of the files, so they differ in nanoseconds alone.
    constexpr int64_t SAVED_SECOND = 1700000000;
    setToolMode(1);
    // Set before the start, so that these times are the versions the watch first knows.
    demo.setModified("data/plain.vs", SAVED_SECOND, 100000000);
    demo.setModified("data/tint.FS", SAVED_SECOND, 100000000);
    startWith(GOOD_PROGRAMS);
    demo.frameAt(1.0f);
    // -1 means that no refresh is requested.
    EXPECT_EQ(playerGetRefreshRequest(), -1);
    // The first round saves two files at once and the second saves one of them again; a null entry
    // stands for no file.
    const struct {
        long nanoseconds;
        const char *files[2];
    } SAVES[] = {{400000000, {"data/plain.vs", "data/tint.FS"}}, {700000000, {"data/plain.vs", nullptr}}};
    for (const auto &save : SAVES) {
        for (const char *file : save.files) {
            if (file) {
                demo.setModified(file, SAVED_SECOND, save.nanoseconds);
            }
        }
        // Surrounds only the watch, so each changed file should add exactly one message.
        logCaptureStart();
        demo.watchFiles();
        std::string changed = logCaptureStop();
        EXPECT_EQ(countOccurrences(changed, "has been modified, requesting refresh"), save.files[1] ? 2 : 1) << changed;
        EXPECT_NE(changed.find("Shader '" + demo.path("data/plain.vs") + "' has been modified"), std::string::npos);
        // Two changed files still end in one request, and 0 asks for the shallow refresh.
        EXPECT_EQ(playerGetRefreshRequest(), 0);
        // The frame carries out the request and clears it, so the next round can tell a new
        // request from an old one.
        demo.frameAt(1.0f);
        EXPECT_EQ(playerGetRefreshRequest(), -1) << "the refresh ran";
    }
}

}  // namespace
