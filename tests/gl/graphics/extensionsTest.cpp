/*
 * Feeds openGlExtensionsBind made-up extension strings and a lookup that can hide one entry point,
 * then checks the result, the log and which function pointers stay null. extensionString and
 * lookupExcept together play the driver of each case. They share no arguments: the hidden name
 * travels through unboundName, which has to be set before the bind. The bound pointers are global,
 * so a bind also shows what became of those an earlier case had set. The last test binds from the
 * real driver through openGlExtensionsInit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "graphicsFixture.h"
#include "system/debug/debug.h"

namespace {

// With none of these missing, the bind may not log a single unsupported extension, so a name the
// binder starts to check has to be added here too.
const char *const REQUIRED[] = {
    "GL_ARB_fragment_shader",     "GL_ARB_fragment_program",    "GL_ARB_shading_language_100",
    "GL_ARB_vertex_shader",       "GL_ARB_shader_objects",      "GL_ARB_multitexture",
    "GL_EXT_texture_env_combine", "GL_EXT_framebuffer_object",  "GL_ARB_depth_texture",
    "GL_ARB_texture_compression", "GL_ARB_texture_cube_map",    "GL_ARB_texture_env_add",
    "GL_ARB_vertex_program",      "GL_ARB_vertex_buffer_object", "GL_ARB_point_sprite",
    "GL_ARB_point_parameters",
};

const char *unboundName = "";  // the entry point the test lookup pretends the driver lacks

// Looks entry points up in the real driver, except unboundName.
void *lookupExcept(const char *name)
{
    return strcmp(name, unboundName) == 0 ? nullptr : openGlGetProcAddress(name);
}

// The required names less the missing ones, plus extra words, as one extension string.
std::string extensionString(const std::set<std::string> &missing, const std::string &extra = "")
{
    // The extra words go first and each name gets a space before it, so
    // "GL_ARB_point_sprite_extended" stays a word of its own in front of "
    // GL_ARB_fragment_shader".
    std::string text = extra;
    for (const char *name : REQUIRED) {
        if (!missing.count(name)) {
            text += std::string(" ") + name;
        }
    }
    return text + " ";
}

class ExtensionsTest : public GraphicsTest {};

TEST_F(ExtensionsTest, MissingExtensionsDisableTheirGroups)
{
    // A missing name that a group needs, such as GL_ARB_depth_texture, gives result 0 and keeps
    // that group's "loading" line out of the log. Missing GL_ARB_multitexture costs just a warning
    // and an unbound entry point just an error, both with result 1.
    struct Case {
        const char *label;
        std::set<std::string> missing;
        std::string extra;
        const char *unbound;
        int result;
        std::vector<std::string> lines;  // each expected exactly once
        // Searched as substrings of the whole log, so "Could not" rules out failed loads and
        // failed binds alike.
        std::vector<std::string> absent;
    } cases[] = {
        {"everything", {}, "", "", 1, {"Max Color Attachments: ", "Max Draw Buffers: ", "loading shaders..."},
         {"Graphics card doesn't support", "Could not"}},
        {"no depth textures",
         {"GL_ARB_depth_texture"},
         "",
         "",
         0,
         {"WARNING: Graphics card doesn't support GL_ARB_depth_texture",
          "WARNING: Extension is needed for Frame Buffer Objects to work", "ERROR: Could not load FBO extensions!",
          "loading shaders...", "loading VBOs..."},
         {"loading FBOs...", "Max Color Attachments"}},
        {"only warnings",
         {"GL_ARB_multitexture", "GL_ARB_point_sprite"},
         "",
         "",
         1,
         {"WARNING: Graphics card doesn't support GL_ARB_multitexture",
          "WARNING: Graphics card doesn't support GL_ARB_point_sprite", "loading FBOs..."},
         {"Extension is needed", "Could not"}},
        {"two shader names",
         {"GL_ARB_vertex_shader", "GL_ARB_shader_objects"},
         "",
         "",
         0,
         {"Graphics card doesn't support GL_ARB_vertex_shader", "Graphics card doesn't support GL_ARB_shader_objects",
          "ERROR: Could not load GLSL extensions!"},
         {"loading shaders..."}},
        {"a longer name is not the name",
         {"GL_ARB_point_sprite"},
         "GL_ARB_point_sprite_extended",
         "",
         1,
         {"Graphics card doesn't support GL_ARB_point_sprite"},
         {}},
        {"an unbound entry point",
         {},
         "",
         "glUniform2iARB",
         1,
         {"ERROR: Could not bind function 'glUniform2iARB'!"},
         {"Could not load"}},
    };
    for (const Case &c : cases) {
        unboundName = c.unbound;
        // Repeated log lines are held back and counted, so a count left from the previous case is
        // flushed before the capture starts and cannot distort this one.
        debugFlushRepeats();
        logCaptureStart();
        int result = openGlExtensionsBind(extensionString(c.missing, c.extra).c_str(), lookupExcept);
        std::string log = logCaptureStop();
        EXPECT_EQ(result, c.result) << c.label;
        for (const std::string &line : c.lines) {
            // The exact count also catches a warning printed twice. For the longer name it proves
            // whole-word matching: a plain substring search would find GL_ARB_point_sprite inside
            // it and log no warning.
            EXPECT_EQ(countOccurrences(log, line), 1) << c.label << ": " << line << "\n" << log;
        }
        for (const std::string &line : c.absent) {
            EXPECT_EQ(log.find(line), std::string::npos) << c.label << ": " << line << "\n" << log;
        }
    }
    // Two missing shader names also give two "needed" lines: the second counted as a repeat.
    debugFlushRepeats();
    logCaptureStart();
    openGlExtensionsBind(extensionString({"GL_ARB_vertex_shader", "GL_ARB_shader_objects"}).c_str(), lookupExcept);
    // The repeat summary is written by this flush, so it has to come before the capture stops. The
    // text then occurs twice, once as the line itself and once inside the "repeated 1 times" line.
    debugFlushRepeats();
    std::string needed = logCaptureStop();
    EXPECT_EQ(countOccurrences(needed, "Extension is needed for Shaders to work"), 2) << needed;
    EXPECT_EQ(countOccurrences(needed, "repeated 1 times: Extension is needed for Shaders to work"), 1) << needed;
    // The last case had bound the shader functions, so null here shows that a bind clears the
    // pointers of a group it skips, while the buffer group stays bound.
    EXPECT_EQ(glCreateProgramObjectARB, nullptr);
    EXPECT_NE(glGenBuffersARB, nullptr);
    // Puts the shared name back so that the last case's value does not outlive this test.
    unboundName = "";
}

TEST_F(ExtensionsTest, StartupBindsEveryGroupOfTheDriver)
{
    logCaptureStart();
    int result = openGlExtensionsInit();
    std::string log = logCaptureStop();
    EXPECT_EQ(result, 1) << log;
    // The text after the colons depends on the driver, so just the beginnings are looked for.
    for (const char *line : {"Initializing OpenGL extensions", "OpenGL: ", "GLSL: ", "Max Texture Units: ",
                             "Max Texture Size: ", "Max Point Size: ", "Checking for required OpenGL extensions"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(glBindFramebufferEXT, nullptr);
    EXPECT_NE(glUseProgramObjectARB, nullptr);
    EXPECT_TRUE(openGlGroupLoaded(GL_GROUP_VBO));
}

}  // namespace
