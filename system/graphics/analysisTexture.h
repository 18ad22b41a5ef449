// The music's spectrum for shaders: a texture of one row of ANALYSIS_BAND_COUNT texels (the bands,
// lowest first, in the red, green and blue channels alike) and a uniform array of the bands.
#pragma once

#include "system/graphics/texture.h"

constexpr const char *ANALYSIS_TEXTURE_NAME = "music spectrum";  // registry name of the texture

// Returns the spectrum texture brought to a music time, created on first use; null without GL.
Texture *analysisTextureGet(float seconds);
// Brings the texture, when one exists, to a music time (once per drawn frame).
void analysisTextureUpdate(float seconds);
// Sets the float array uniform name[ANALYSIS_BAND_COUNT] of the active program to the spectrum at a
// music time; 1 when set, 0 after a log line (no active program, or no such uniform).
int analysisTextureSetUniform(const char *name, float seconds);
// Forgets the texture (the registry frees it with the others).
void analysisTextureReset();
