/*
 * Holds the variables behind the ARB and EXT entry points and fills them from two tables, one of
 * required extension names and one of entry points, whose rows are tagged with a group.
 * openGlExtensionsInit logs the context's limits, then hands the extension string and the
 * platform's lookup to openGlExtensionsBind, which wipes earlier results, drops each group with a
 * missing extension and binds the others. The outcome stays in one static record that
 * openGlGroupLoaded and openGlOperationAllowed read later. Until a binding has run, the groups
 * count as not loaded and the pointers are null.
 */
#include "system/extensions/gl/extensions.h"

#include <cstring>

#include "system/debug/debug.h"

constexpr int REPORTED_OPERATIONS_SIZE = 64;  // distinct skipped operations remembered for one-time reports

// These are null before binding, and null again after it for a dropped group or a name the driver
// lacks. Calling through a null pointer is undefined, so test with openGlCanCall first.
PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB;
PFNGLDELETEOBJECTARBPROC glDeleteObjectARB;
PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB;
PFNGLSHADERSOURCEARBPROC glShaderSourceARB;
PFNGLCOMPILESHADERARBPROC glCompileShaderARB;
PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB;
PFNGLATTACHOBJECTARBPROC glAttachObjectARB;
PFNGLGETINFOLOGARBPROC glGetInfoLogARB;
PFNGLLINKPROGRAMARBPROC glLinkProgramARB;
PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB;
PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB;
PFNGLUNIFORM1FARBPROC glUniform1fARB;
PFNGLUNIFORM2FARBPROC glUniform2fARB;
PFNGLUNIFORM3FARBPROC glUniform3fARB;
PFNGLUNIFORM4FARBPROC glUniform4fARB;
PFNGLUNIFORM1IARBPROC glUniform1iARB;
PFNGLUNIFORM2IARBPROC glUniform2iARB;
PFNGLUNIFORM3IARBPROC glUniform3iARB;
PFNGLUNIFORM4IARBPROC glUniform4iARB;
PFNGLUNIFORMMATRIX4FVARBPROC glUniformMatrix4fvARB;
PFNGLGENBUFFERSARBPROC glGenBuffersARB;
PFNGLBINDBUFFERARBPROC glBindBufferARB;
PFNGLBUFFERDATAARBPROC glBufferDataARB;
PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB;
PFNGLISFRAMEBUFFEREXTPROC glIsFramebufferEXT;
PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT;
PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT;
PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT;
PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT;
PFNGLFRAMEBUFFERTEXTURE1DEXTPROC glFramebufferTexture1DEXT;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT;
PFNGLFRAMEBUFFERTEXTURE3DEXTPROC glFramebufferTexture3DEXT;
PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT;
PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC glGetFramebufferAttachmentParameterivEXT;
PFNGLGENERATEMIPMAPEXTPROC glGenerateMipmapEXT;

constexpr int GROUP_NONE = -1;  // a missing extension that only warns

// One required extension and the group its absence disables.
struct RequiredExtension {
    // Null ends the list: the table has 64 slots and 16 rows, and the slots left over are
    // zero-filled.
    const char *name;
    int group;
};

// Tested in this order; the list ends at the first empty entry.
static const RequiredExtension REQUIRED_EXTENSIONS[GL_REQUIRED_EXTENSIONS_SIZE] = {
    {"GL_ARB_fragment_shader", GL_GROUP_SHADER},
    {"GL_ARB_fragment_program", GL_GROUP_SHADER},
    {"GL_ARB_shading_language_100", GL_GROUP_SHADER},
    {"GL_ARB_vertex_shader", GL_GROUP_SHADER},
    {"GL_ARB_shader_objects", GL_GROUP_SHADER},
    {"GL_ARB_multitexture", GROUP_NONE},
    {"GL_EXT_texture_env_combine", GROUP_NONE},
    {"GL_EXT_framebuffer_object", GL_GROUP_FBO},
    {"GL_ARB_depth_texture", GL_GROUP_FBO},
    {"GL_ARB_texture_compression", GROUP_NONE},
    {"GL_ARB_texture_cube_map", GROUP_NONE},
    {"GL_ARB_texture_env_add", GROUP_NONE},
    {"GL_ARB_vertex_program", GROUP_NONE},
    {"GL_ARB_vertex_buffer_object", GL_GROUP_VBO},
    {"GL_ARB_point_sprite", GROUP_NONE},
    {"GL_ARB_point_parameters", GROUP_NONE},
};

// One entry point: its name, the variable it is stored in, and its group.
struct EntryPoint {
    const char *name;
    // The address of the pointer variable, untyped because each entry point has its own function
    // type.
    void *variable;
    int group;
};

// Makes the lookup string and the variable's address from one token, so the two cannot drift
// apart.
#define ENTRY_POINT(name, group) {#name, (void *)&name, group}

// Bound in this order, group by group.
static const EntryPoint ENTRY_POINTS[] = {
    ENTRY_POINT(glCreateProgramObjectARB, GL_GROUP_SHADER),
    ENTRY_POINT(glDeleteObjectARB, GL_GROUP_SHADER),
    ENTRY_POINT(glCreateShaderObjectARB, GL_GROUP_SHADER),
    ENTRY_POINT(glShaderSourceARB, GL_GROUP_SHADER),
    ENTRY_POINT(glCompileShaderARB, GL_GROUP_SHADER),
    ENTRY_POINT(glGetObjectParameterivARB, GL_GROUP_SHADER),
    ENTRY_POINT(glAttachObjectARB, GL_GROUP_SHADER),
    ENTRY_POINT(glGetInfoLogARB, GL_GROUP_SHADER),
    ENTRY_POINT(glLinkProgramARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUseProgramObjectARB, GL_GROUP_SHADER),
    ENTRY_POINT(glGetUniformLocationARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform1fARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform2fARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform3fARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform4fARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform1iARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform2iARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform3iARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniform4iARB, GL_GROUP_SHADER),
    ENTRY_POINT(glUniformMatrix4fvARB, GL_GROUP_SHADER),
    ENTRY_POINT(glGenBuffersARB, GL_GROUP_VBO),
    ENTRY_POINT(glBindBufferARB, GL_GROUP_VBO),
    ENTRY_POINT(glBufferDataARB, GL_GROUP_VBO),
    ENTRY_POINT(glDeleteBuffersARB, GL_GROUP_VBO),
    ENTRY_POINT(glGetBufferParameterivARB, GL_GROUP_VBO),
    ENTRY_POINT(glIsFramebufferEXT, GL_GROUP_FBO),
    ENTRY_POINT(glBindFramebufferEXT, GL_GROUP_FBO),
    ENTRY_POINT(glDeleteFramebuffersEXT, GL_GROUP_FBO),
    ENTRY_POINT(glGenFramebuffersEXT, GL_GROUP_FBO),
    ENTRY_POINT(glCheckFramebufferStatusEXT, GL_GROUP_FBO),
    ENTRY_POINT(glFramebufferTexture1DEXT, GL_GROUP_FBO),
    ENTRY_POINT(glFramebufferTexture2DEXT, GL_GROUP_FBO),
    ENTRY_POINT(glFramebufferTexture3DEXT, GL_GROUP_FBO),
    ENTRY_POINT(glFramebufferRenderbufferEXT, GL_GROUP_FBO),
    ENTRY_POINT(glGetFramebufferAttachmentParameterivEXT, GL_GROUP_FBO),
    ENTRY_POINT(glGenerateMipmapEXT, GL_GROUP_FBO),
};
// 20 shader, 5 vertex buffer and 11 frame buffer rows. A new row needs its group's number raised
// here; only the total is checked, not the group of each row.
static_assert(sizeof(ENTRY_POINTS) / sizeof(ENTRY_POINTS[0]) == 20 + 5 + 11, "every entry point is in the table");

#undef ENTRY_POINT

// What each group logs and the message of its absence.
struct GroupText {
    // Logged just before the group's entry points are bound.
    const char *loading;
    // Logged after each missing extension of the group, so it can appear several times.
    const char *needed;
    // Logged once in a binding when the group is dropped.
    const char *failed;
};

// Indexed by the GL_GROUP_ constants, so the rows must keep the order shader, VBO, FBO.
static const GroupText GROUP_TEXTS[GL_GROUP_COUNT] = {
    {"loading shaders...", "Extension is needed for Shaders to work", "Could not load GLSL extensions!"},
    {"loading VBOs...", "Extension is needed for Vertex Buffer Objects to work", "Could not load VBO extensions!"},
    {"loading FBOs...", "Extension is needed for Frame Buffer Objects to work", "Could not load FBO extensions!"},
};

static struct {
    // 1 when no extension the group requires was missing; it does not tell whether every lookup
    // succeeded.
    int groupLoaded[GL_GROUP_COUNT];
    // Keeps the callers' pointers, not copies: an operation name must stay valid until the next
    // binding, as a string literal does.
    const char *reported[REPORTED_OPERATIONS_SIZE];  // operations already reported as skipped
    int reportedCount;
} extensions;

// Returns 1 when name is one whole space-separated word of the extension string.
static int extensionListed(const char *name, const char *available)
{
    size_t length = strlen(name);
    // A plain substring hit is not enough, since one name can begin another. Looking for
    // "GL_EXT_texture" in "GL_EXT_texture3D GL_EXT_texture", the first hit is followed by '3' and
    // rejected; the search resumes one character on, and the second hit ends at the terminator and
    // counts.
    for (const char *at = strstr(available, name); at; at = strstr(at + 1, name)) {
        // The start of the string is tested first, so at[-1] is not read in front of it.
        int starts = at == available || at[-1] == ' ';
        int ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) {
            return 1;
        }
    }
    return 0;
}

// Tests every required name, warns about each missing one and clears the groups they disable.
static void checkRequiredExtensions(const char *available)
{
    debugLog(LOG_PLAIN, "Checking for required OpenGL extensions");
    for (const RequiredExtension &required : REQUIRED_EXTENSIONS) {
        if (!required.name) {
            break;
        }
        if (extensionListed(required.name, available)) {
            continue;
        }
        debugLog(LOG_WARNING, "Graphics card doesn't support %s", required.name);
        // GROUP_NONE is -1 and must not reach the two arrays indexed below.
        if (required.group != GROUP_NONE) {
            debugLog(LOG_WARNING, "%s", GROUP_TEXTS[required.group].needed);
            extensions.groupLoaded[required.group] = 0;
        }
    }
}

// Binds the entry points of one group in table order; a failed binding is logged and left null.
static void bindGroup(int group, GlProcLookup lookup)
{
    for (const EntryPoint &entry : ENTRY_POINTS) {
        if (entry.group != group) {
            continue;
        }
        void *address = lookup(entry.name);
        // Copies the address as bytes because the variable's real type differs from row to row;
        // this relies on function pointers having the size of a void pointer.
        memcpy(entry.variable, &address, sizeof(address));
        // The group stays marked as loaded after a failed lookup, which is why openGlCanCall tests
        // the pointers as well as the group.
        if (!address) {
            debugLog(LOG_ERROR, "Could not bind function '%s'!", entry.name);
        }
    }
}

// Empties every entry-point variable.
static void clearEntryPoints()
{
    void *none = nullptr;
    for (const EntryPoint &entry : ENTRY_POINTS) {
        memcpy(entry.variable, &none, sizeof(none));
    }
}

// The result rests on the extension names alone: a failed lookup inside a group is logged but does
// not turn it to 0.
int openGlExtensionsBind(const char *available, GlProcLookup lookup)
{
    // Starting from nothing lets the binding be repeated: no pointer or flag of an earlier context
    // survives, and skipped operations are reported afresh.
    memset(&extensions, 0, sizeof(extensions));
    clearEntryPoints();
    // Each group starts as available, because the check below only clears flags.
    for (int group = 0; group < GL_GROUP_COUNT; group++) {
        extensions.groupLoaded[group] = 1;
    }
    // A null list counts as an empty one, so all three groups are dropped.
    checkRequiredExtensions(available ? available : "");
    for (int group = 0; group < GL_GROUP_COUNT; group++) {
        if (!extensions.groupLoaded[group]) {
            debugLog(LOG_ERROR, "%s", GROUP_TEXTS[group].failed);
            continue;
        }
        debugLog(LOG_PLAIN, "%s", GROUP_TEXTS[group].loading);
        bindGroup(group, lookup);
    }
    // The attachment limit belongs to the frame buffer extension, and asking for it without that
    // extension would raise a GL error.
    if (extensions.groupLoaded[GL_GROUP_FBO]) {
        GLint colorAttachments = 0, drawBuffers = 0;
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS_EXT, &colorAttachments);
        glGetIntegerv(GL_MAX_DRAW_BUFFERS_ARB, &drawBuffers);
        debugLog(LOG_PLAIN, "Max Color Attachments: %d", colorAttachments);
        debugLog(LOG_PLAIN, "Max Draw Buffers: %d", drawBuffers);
    }
    return extensions.groupLoaded[GL_GROUP_SHADER] && extensions.groupLoaded[GL_GROUP_VBO] &&
           extensions.groupLoaded[GL_GROUP_FBO];
}

int openGlExtensionsInit()
{
    // glGetString answers null when no context is current, so this catches a call made before the
    // window has its context.
    engineAssert(glGetString(GL_VERSION) != nullptr);
    debugLog(LOG_PLAIN, "Initializing OpenGL extensions");
    debugLog(LOG_PLAIN, "OpenGL: %s", (const char *)glGetString(GL_VERSION));
    // Can be null on a driver without the shading language, and a null must not reach the %s
    // below.
    const GLubyte *glsl = glGetString(GL_SHADING_LANGUAGE_VERSION_ARB);
    debugLog(LOG_PLAIN, "GLSL: %s", glsl ? (const char *)glsl : "");
    // A query the driver rejects leaves its variable untouched, so the log then shows 0.
    GLfloat pointSize = 0;
    GLint textureUnits = 0, textureSize = 0;
    glGetFloatv(GL_POINT_SIZE_MAX_ARB, &pointSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &textureUnits);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    debugLog(LOG_PLAIN, "Max Texture Units: %d\nMax Texture Size: %d\nMax Point Size: %.2f", textureUnits,
             textureSize, pointSize);
    // The multitexture calls are in no group of the table, so the platform file deals with them
    // separately.
    openGlBindPlatformEntryPoints();
    // In the browser this is a longer list than the driver's own, with the desktop names of
    // WebGL's core added.
    const char *available = openGlPlatformExtensions((const char *)glGetString(GL_EXTENSIONS));
    return openGlExtensionsBind(available, openGlGetProcAddress);
}

GLint openGlRgbaInternalFormat()
{
    return openGlIsWebGl() ? GL_RGBA : GL_RGBA8;
}

int openGlGroupLoaded(int group)
{
    // A group outside 0 to 2 would read past the flags.
    engineAssert(group >= 0 && group < GL_GROUP_COUNT);
    return extensions.groupLoaded[group];
}

int openGlOperationAllowed(const char *operation, int ready)
{
    if (ready) {
        return 1;
    }
    // Compares the text, not the pointer, so the same name used in two places is reported once.
    for (int i = 0; i < extensions.reportedCount; i++) {
        if (strcmp(extensions.reported[i], operation) == 0) {
            return 0;
        }
    }
    // Once 64 names are stored, a further new name is no longer remembered and is logged at every
    // skipped call.
    if (extensions.reportedCount < REPORTED_OPERATIONS_SIZE) {
        extensions.reported[extensions.reportedCount++] = operation;
    }
    debugLog(LOG_ERROR, "OpenGL extension entry points for '%s' are not loaded, call skipped!", operation);
    return 0;
}
