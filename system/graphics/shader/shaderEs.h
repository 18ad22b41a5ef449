// Authors' shaders for GLSL ES 1.00 (the browser's WebGL): the same source with its version line
// taken out, and a default float precision for fragment shaders. The browser build hands the
// driver what shaderEsTranslate gives; the desktop builds hand it the author's text.
#pragma once

#include <string>

// Translates source (a shader of type SHADER_TYPE_VERTEX or SHADER_TYPE_FRAGMENT) for GLSL ES
// 1.00 into out; returns 0 and puts the reason into out when the source asks for a GLSL version
// ES 1.00 cannot run (above 1.20). Lines keep their numbers, so compiler messages point at the
// author's lines.
int shaderEsTranslate(const char *source, unsigned type, std::string *out);
