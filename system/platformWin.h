// Included ahead of every source file of the Windows build. The Windows headers come
// first, without the near and far macros that would rename the camera's fields, and
// the OpenGL entry points above version 1.1 are declared as the variables that stand
// for them there (system/extensions/gl/extensionsWgl.cpp binds them).
#pragma once

#ifdef __cplusplus
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <winsock2.h>
#include <windows.h>
#undef near
#undef far
#undef NEAR
#undef FAR
#define NEAR
#define FAR

#include <GL/gl.h>
#include <GL/glext.h>

extern PFNGLACTIVETEXTUREPROC glActiveTexture;
extern PFNGLCLIENTACTIVETEXTUREPROC glClientActiveTexture;
extern PFNGLMULTITEXCOORD2FPROC glMultiTexCoord2f;
#endif
