// GLU calls that the browser's GL library lacks, answered here.
#include <GL/gl.h>
#include <GL/glu.h>

// The names of the GL error codes; other codes are unknown.
extern "C" const GLubyte *gluErrorString(GLenum error)
{
    switch (error) {
    case GL_NO_ERROR:
        return (const GLubyte *)"no error";
    case GL_INVALID_ENUM:
        return (const GLubyte *)"invalid enumerant";
    case GL_INVALID_VALUE:
        return (const GLubyte *)"invalid value";
    case GL_INVALID_OPERATION:
        return (const GLubyte *)"invalid operation";
    case GL_OUT_OF_MEMORY:
        return (const GLubyte *)"out of memory";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return (const GLubyte *)"invalid framebuffer operation";
    default:
        return (const GLubyte *)"unknown error";
    }
}
