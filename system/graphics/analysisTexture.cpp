/*
 * Keeps the music's spectrum at a given time in a texture one texel high, one luminance texel per
 * band, and can also send the bands to a shader as a float array. analysisTextureGet creates the
 * texture when needed, while analysisTextureUpdate only refreshes one that exists; both skip the
 * upload when the time is unchanged. They share the static handle and time, which
 * analysisTextureSetUniform does not touch.
 */
#include "system/graphics/analysisTexture.h"

#include <cmath>
#include <cstdio>

#include <GL/gl.h>
#include <GL/glext.h>

#include "system/audio/analysis.h"
#include "system/debug/debug.h"
#include "system/extensions/gl/extensions.h"
#include "system/graphics/image/image.h"
#include "system/graphics/pixelStore.h"
#include "system/graphics/shader/shader.h"

constexpr int UNIFORM_NAME_SIZE = 128;  // bytes of "name[index]", terminator included

static struct {
    Handle handle = 0;   // the texture, looked up again each time (a deep refresh frees it)
    // NAN equals nothing, itself included, so it forces an upload at the next comparison.
    float seconds = NAN;  // the music time its texels show
} spectrumTexture;

// Uploads the spectrum at a music time into the texture.
static void upload(const Texture *texture, float seconds)
{
    float bands[ANALYSIS_BAND_COUNT];
    analysisGetSpectrum(seconds, bands);
    unsigned char texels[ANALYSIS_BAND_COUNT];
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        // Scales 0 to 1 onto a byte: 0.5 gives 127.5, which lround takes to 128, and 1 gives 255.
        texels[band] = (unsigned char)lround(bands[band] * 255);
    }
    GLint previous = 0;  // the caller's binding, given back after the upload
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    PixelState saved;
    pixelStateBegin(&saved);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, ANALYSIS_BAND_COUNT, 1, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
    pixelStateEnd(&saved);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    spectrumTexture.seconds = seconds;
}

Texture *analysisTextureGet(float seconds)
{
    Texture *texture = handleGet<Texture>(spectrumTexture.handle, KIND_TEXTURE);
    if (!texture) {
        texture = imageCreateTexture(ANALYSIS_TEXTURE_NAME, 0, GL_LUMINANCE, ANALYSIS_BAND_COUNT, 1);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, texture->id);
        // Clamping keeps filtering at the first and last band from blending in the opposite end.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
        spectrumTexture.handle = texture->handle;
        // The new texture does not hold the spectrum yet, so the test below must fail to match and
        // upload it.
        spectrumTexture.seconds = NAN;
    }
    if (!(spectrumTexture.seconds == seconds)) {
        upload(texture, seconds);
    }
    return texture;
}

void analysisTextureUpdate(float seconds)
{
    // Does nothing until analysisTextureGet has made the texture, or once its handle no longer
    // resolves.
    Texture *texture = handleGet<Texture>(spectrumTexture.handle, KIND_TEXTURE);
    if (texture && !(spectrumTexture.seconds == seconds)) {
        upload(texture, seconds);
    }
}

int analysisTextureSetUniform(const char *name, float seconds)
{
    float bands[ANALYSIS_BAND_COUNT];
    analysisGetSpectrum(seconds, bands);
    int found = 0;
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        char element[UNIFORM_NAME_SIZE];
        snprintf(element, sizeof(element), "%s[%d]", name, band);
        int location = getUniformLocation(element);
        // Only a missing first element ends the loop; a later one, as with a shorter array in the
        // shader, is just skipped.
        if (location == -1 && band == 0) {
            break;  // no program, or no such array: said once below
        }
        if (location != -1) {
            glUniform1fARB(location, bands[band]);
            found++;
        }
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // NOTE: without an active program the look-up has said so already.
    if (found == 0 && program != 0) {
        debugLog(LOG_ERROR, "Uniform array '%s[%d]' not found in the active shader program", name,
                 ANALYSIS_BAND_COUNT);
    }
    return found > 0;
}

// Only forgets the texture without deleting it; the next analysisTextureGet creates another.
void analysisTextureReset()
{
    spectrumTexture.handle = 0;
    spectrumTexture.seconds = NAN;
}
