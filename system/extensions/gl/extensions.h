// OpenGL extensions: the shader, vertex buffer and frame buffer entry points,
// fetched at start-up into variables named as the entry points themselves.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

constexpr int GL_GROUP_SHADER = 0;  // ARB shader objects
constexpr int GL_GROUP_VBO = 1;     // ARB vertex buffer objects
constexpr int GL_GROUP_FBO = 2;     // EXT frame buffer objects
constexpr int GL_GROUP_COUNT = 3;
constexpr int GL_REQUIRED_EXTENSIONS_SIZE = 64;  // room of the required-extension list, terminator included

// Looks an entry point up by name; null when the driver has none.
typedef void *(*GlProcLookup)(const char *name);

// Shader group.
extern PFNGLCREATEPROGRAMOBJECTARBPROC glCreateProgramObjectARB;
extern PFNGLDELETEOBJECTARBPROC glDeleteObjectARB;
extern PFNGLCREATESHADEROBJECTARBPROC glCreateShaderObjectARB;
extern PFNGLSHADERSOURCEARBPROC glShaderSourceARB;
extern PFNGLCOMPILESHADERARBPROC glCompileShaderARB;
extern PFNGLGETOBJECTPARAMETERIVARBPROC glGetObjectParameterivARB;
extern PFNGLATTACHOBJECTARBPROC glAttachObjectARB;
extern PFNGLGETINFOLOGARBPROC glGetInfoLogARB;
extern PFNGLLINKPROGRAMARBPROC glLinkProgramARB;
extern PFNGLUSEPROGRAMOBJECTARBPROC glUseProgramObjectARB;
extern PFNGLGETUNIFORMLOCATIONARBPROC glGetUniformLocationARB;
extern PFNGLUNIFORM1FARBPROC glUniform1fARB;
extern PFNGLUNIFORM2FARBPROC glUniform2fARB;
extern PFNGLUNIFORM3FARBPROC glUniform3fARB;
extern PFNGLUNIFORM4FARBPROC glUniform4fARB;
extern PFNGLUNIFORM1IARBPROC glUniform1iARB;
extern PFNGLUNIFORM2IARBPROC glUniform2iARB;
extern PFNGLUNIFORM3IARBPROC glUniform3iARB;
extern PFNGLUNIFORM4IARBPROC glUniform4iARB;
extern PFNGLUNIFORMMATRIX4FVARBPROC glUniformMatrix4fvARB;
// Vertex buffer group.
extern PFNGLGENBUFFERSARBPROC glGenBuffersARB;
extern PFNGLBINDBUFFERARBPROC glBindBufferARB;
extern PFNGLBUFFERDATAARBPROC glBufferDataARB;
extern PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB;
extern PFNGLGETBUFFERPARAMETERIVARBPROC glGetBufferParameterivARB;
// Frame buffer group.
extern PFNGLISFRAMEBUFFEREXTPROC glIsFramebufferEXT;
extern PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT;
extern PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT;
extern PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT;
extern PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT;
extern PFNGLFRAMEBUFFERTEXTURE1DEXTPROC glFramebufferTexture1DEXT;
extern PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT;
extern PFNGLFRAMEBUFFERTEXTURE3DEXTPROC glFramebufferTexture3DEXT;
extern PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT;
extern PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC glGetFramebufferAttachmentParameterivEXT;
extern PFNGLGENERATEMIPMAPEXTPROC glGenerateMipmapEXT;

// Logs the GL limits, checks the driver's extensions and binds the groups; 1 when all three are available.
int openGlExtensionsInit();
// Checks an extension string and binds the groups through lookup; 1 when all three groups are available.
int openGlExtensionsBind(const char *extensions, GlProcLookup lookup);
// Returns 1 when the group was loaded at the last binding.
int openGlGroupLoaded(int group);
// Returns 1 when ready; else logs once per operation name that it was skipped, and returns 0.
int openGlOperationAllowed(const char *operation, int ready);
// Returns 1 when the group is loaded and every listed entry point is bound (see openGlOperationAllowed).
template <typename... EntryPoint>
int openGlCanCall(const char *operation, int group, EntryPoint... entryPoints)
{
    return openGlOperationAllowed(operation, openGlGroupLoaded(group) && ((entryPoints != nullptr) && ...));
}
// Looks an entry point up with the platform's context library.
void *openGlGetProcAddress(const char *name);
// Binds the core entry points that the platform's GL library does not export itself.
void openGlBindPlatformEntryPoints();
// The extension names the platform's GL offers, from the list the driver gives (null: none): the
// list itself on the desktop; in the browser also the desktop names of what WebGL has in its core.
const char *openGlPlatformExtensions(const char *listed);
// Returns 1 where GL is WebGL under the browser's GL 1.x layer (shaders go as GLSL ES 1.00, some
// script GL functions cannot run), 0 on the desktop (platform files).
int openGlIsWebGl();
// The internal format of 8-bit RGBA textures: GL_RGBA8 on the desktop, GL_RGBA in the browser
// (WebGL 1 takes only the upload's own format).
GLint openGlRgbaInternalFormat();
