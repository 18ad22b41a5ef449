// Entry-point lookup in the browser: the page's GL layer answers by name (with or without the
// EXT and ARB endings), and WebGL's core stands for the desktop extensions it contains.
#include "system/extensions/gl/extensions.h"

#include <cstring>
#include <string>

#include <SDL/SDL.h>

#include "system/debug/debug.h"

// What WebGL 1 has in its core, under the names the desktop lists it by.
constexpr const char *WEBGL_CORE_EXTENSIONS =
    "GL_ARB_fragment_shader GL_ARB_shading_language_100 GL_ARB_vertex_shader GL_ARB_shader_objects "
    "GL_ARB_multitexture GL_EXT_framebuffer_object GL_ARB_vertex_buffer_object GL_ARB_texture_cube_map "
    "GL_ARB_point_sprite";
// Listed when WebGL's depth texture extension is there.
constexpr const char *DEPTH_TEXTURE_EXTENSION = "GL_ARB_depth_texture";

static struct {
    std::string extensions;
    int refusedTextureAttachment;
} web;

// Logs once that frame buffers of 1D or 3D textures, which WebGL has not, are refused.
static void refuseTextureAttachment()
{
    if (!web.refusedTextureAttachment) {
        web.refusedTextureAttachment = 1;
        debugLog(LOG_WARNING, "Frame buffers of 1D or 3D textures are not available in the browser: ignored");
    }
}
// Stand in for the 1D and 3D attachment calls (a call through a pointer needs their exact types).
static void APIENTRY framebufferTexture1d(GLenum, GLenum, GLenum, GLuint, GLint) { refuseTextureAttachment(); }
static void APIENTRY framebufferTexture3d(GLenum, GLenum, GLenum, GLuint, GLint, GLint) { refuseTextureAttachment(); }

void *openGlGetProcAddress(const char *name)
{
    if (strcmp(name, "glFramebufferTexture1DEXT") == 0) {
        return (void *)framebufferTexture1d;
    }
    if (strcmp(name, "glFramebufferTexture3DEXT") == 0) {
        return (void *)framebufferTexture3d;
    }
    return SDL_GL_GetProcAddress(name);
}

void openGlBindPlatformEntryPoints()
{
    // NOTE: the page's GL layer exports the multitexture calls itself.
}

const char *openGlPlatformExtensions(const char *listed)
{
    web.extensions = listed ? listed : "";
    web.extensions += std::string(web.extensions.empty() ? "" : " ") + WEBGL_CORE_EXTENSIONS;
    if (listed && strstr(listed, "depth_texture")) {
        web.extensions += std::string(" ") + DEPTH_TEXTURE_EXTENSION;
    }
    return web.extensions.c_str();
}

int openGlIsWebGl()
{
    return 1;
}
