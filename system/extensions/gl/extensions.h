// OpenGL extensions: the shader, vertex buffer and frame buffer entry points.
#pragma once

// Checks the extensions and binds their entry points.
void openGlExtensionsInit();
