#include "system/javascript/bindings/analysis.h"

#include "system/audio/analysis.h"
#include "system/graphics/analysisTexture.h"
#include "system/javascript/bindings/graphics.h"
#include "system/javascript/javascript.h"
#include "system/timer/timer.h"

static duk_ret_t duk_analysisGetLoudness(duk_context *ctx)
{
    duk_push_number(ctx, analysisGetLoudness(timerGetTime()));
    return 1;
}

static duk_ret_t duk_analysisGetSpectrum(duk_context *ctx)
{
    float bands[ANALYSIS_BAND_COUNT];
    analysisGetSpectrum(timerGetTime(), bands);
    duk_push_array(ctx);
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        duk_push_number(ctx, bands[band]);
        duk_put_prop_index(ctx, -2, (duk_uarridx_t)band);
    }
    return 1;
}

static duk_ret_t duk_analysisGetBand(duk_context *ctx)
{
    int band = 0;
    if (!jsCheckInteger(ctx, 0, __func__, 0, ANALYSIS_BAND_COUNT - 1, &band)) {
        duk_push_number(ctx, 0);
        return 1;
    }
    float bands[ANALYSIS_BAND_COUNT];
    analysisGetSpectrum(timerGetTime(), bands);
    duk_push_number(ctx, bands[band]);
    return 1;
}

static duk_ret_t duk_analysisGetBandCount(duk_context *ctx)
{
    duk_push_int(ctx, ANALYSIS_BAND_COUNT);
    return 1;
}

static duk_ret_t duk_analysisGetTimeSinceOnset(duk_context *ctx)
{
    duk_push_number(ctx, analysisGetTimeSinceOnset(timerGetTime()));
    return 1;
}

static duk_ret_t duk_analysisGetTimeSinceBeat(duk_context *ctx)
{
    duk_push_number(ctx, analysisGetTimeSinceBeat(timerGetTime()));
    return 1;
}

static duk_ret_t duk_analysisGetTempo(duk_context *ctx)
{
    duk_push_number(ctx, analysisGetTempo());
    return 1;
}

static duk_ret_t duk_analysisGetSpectrumTexture(duk_context *ctx)
{
    bindingsPushTexture(ctx, analysisTextureGet(timerGetTime()));
    return 1;
}

static duk_ret_t duk_analysisSetSpectrumUniform(duk_context *ctx)
{
    duk_push_int(ctx, analysisTextureSetUniform(jsRequireString(ctx, 0, __func__), timerGetTime()));
    return 1;
}

static const JsFunction ANALYSIS_FUNCTIONS[] = {
    {"analysisGetLoudness", duk_analysisGetLoudness, 0, 1,
     "none",
     "number, 0..1",
     "The music's loudness (RMS of its samples) at the current demo time; 0 without music.",
     "Takes no arguments; extra arguments are ignored."},
    {"analysisGetSpectrum", duk_analysisGetSpectrum, 0, 1,
     "none",
     "array of analysisGetBandCount() numbers, 0..1, lowest band first",
     "The music's spectrum at the current demo time: log-spaced bands from 40 Hz to 16 kHz, each rising at once and falling smoothly; 1 is the loudest level of the whole file, 0 is 60 dB under it or silence.",
     "Takes no arguments; extra arguments are ignored."},
    {"analysisGetBand", duk_analysisGetBand, 1, 1,
     "index: integer 0 to analysisGetBandCount() - 1",
     "number, 0..1",
     "One band of analysisGetSpectrum().",
     "An index that is not an integer in range logs one refusal line; the result is then 0."},
    {"analysisGetBandCount", duk_analysisGetBandCount, 0, 1,
     "none",
     "integer: 16",
     "The number of spectrum bands (texels of the spectrum texture).",
     "Takes no arguments; extra arguments are ignored."},
    {"analysisGetTimeSinceOnset", duk_analysisGetTimeSinceOnset, 0, 1,
     "none",
     "number (seconds), or -1",
     "Seconds since the music's last onset (a hit, a note starting) at or before the current demo time; -1 before the first one and without music.",
     "Takes no arguments; extra arguments are ignored."},
    {"analysisGetTimeSinceBeat", duk_analysisGetTimeSinceBeat, 0, 1,
     "none",
     "number (seconds), or -1",
     "Seconds since the music's last beat at or before the current demo time; -1 before the first one and without music.",
     "Takes no arguments; extra arguments are ignored."},
    {"analysisGetTempo", duk_analysisGetTempo, 0, 1,
     "none",
     "number (beats per minute), or 0",
     "The music's tempo, found over the whole file between 60 and 200 beats per minute; 0 when there is none.",
     "Takes no arguments; extra arguments are ignored."},
    {"analysisGetSpectrumTexture", duk_analysisGetSpectrumTexture, 0, 0,
     "none",
     "texture object",
     "A texture of one row of analysisGetBandCount() texels holding the spectrum (the same value in red, green and blue), kept at the current demo time every frame: bind it for a shader and read texture2D(tex, vec2((band + 0.5) / 16.0, 0.5)).r.",
     "Takes no arguments; extra arguments are ignored."},
    {"analysisSetSpectrumUniform", duk_analysisSetSpectrumUniform, 1, 0,
     "name: string",
     "integer: 1 when set",
     "Sets the uniform array `uniform float name[16];` of the active shader program to the spectrum at the current demo time.",
     "A non-string name raises a script error (the caption shows JS ERROR). Without an active program, or without such an array in it, one line is logged and the result is 0."},
};

void bindingsAnalysisRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, ANALYSIS_FUNCTIONS);
}
