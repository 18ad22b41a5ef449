/*
 * Lets scripts follow the music: loudness, spectrum, onsets, beats and tempo. The functions that
 * need a moment read timerGetTime() at the call and hand it to the analysis module, so a script
 * passes no time and nothing is kept here between calls. The table at the end ties the script
 * names to these functions and to the kinds their arguments are read with.
 */
#include "system/javascript/bindings/analysis.h"

#include "system/audio/analysis.h"
#include "system/graphics/analysisTexture.h"
#include "system/javascript/bindings/scriptBinding.h"
#include "system/timer/timer.h"

// The spectrum's bands, pushed as an array of numbers.
struct Spectrum {
    // Sized by ANALYSIS_BAND_COUNT because analysisGetSpectrum gets only the bare array, with no
    // length beside it.
    float bands[ANALYSIS_BAND_COUNT];
};

// Leaves one new array on the stack. The struct is what lets spectrum() return the bands by value,
// which a bare float array cannot do.
static void jsPushResult(duk_context *ctx, const Spectrum &spectrum)
{
    duk_push_array(ctx);
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        duk_push_number(ctx, spectrum.bands[band]);
        // Storing takes the number off the stack, so the array is on top again and -2 finds it in
        // the next pass.
        duk_put_prop_index(ctx, -2, (duk_uarridx_t)band);
    }
}

static float loudness()
{
    return analysisGetLoudness(timerGetTime());
}

static Spectrum spectrum()
{
    // Not initialised here, so analysisGetSpectrum has to write the bands in silence too.
    Spectrum current;
    analysisGetSpectrum(timerGetTime(), current.bands);
    return current;
}

// Works out the whole spectrum to return one band, so a script that wants several does better with
// one analysisGetSpectrum(). The index is not tested here: the IntegerIn kind in the table keeps
// it inside the array.
static float band(int index)
{
    return spectrum().bands[index];
}

static int bandCount()
{
    return ANALYSIS_BAND_COUNT;
}

static float timeSinceOnset()
{
    return analysisGetTimeSinceOnset(timerGetTime());
}

static float timeSinceBeat()
{
    return analysisGetTimeSinceBeat(timerGetTime());
}

static float tempo()
{
    return analysisGetTempoAt(timerGetTime());
}

static Texture *spectrumTexture()
{
    return analysisTextureGet(timerGetTime());
}

static int setSpectrumUniform(const char *name)
{
    return analysisTextureSetUniform(name, timerGetTime());
}

// The texts spell the band count out as 16, also in the shader examples, so they have to change
// together with ANALYSIS_BAND_COUNT.
static const JsFunction ANALYSIS_FUNCTIONS[] = {
    jsFunction<loudness>("analysisGetLoudness", "", "number, 0..1",
        "The music's loudness (RMS of its samples) at the current demo time; 0 without music."),
    jsFunction<spectrum>("analysisGetSpectrum", "", "array of analysisGetBandCount() numbers, 0..1, lowest band first",
        "The music's spectrum at the current demo time: log-spaced bands from 40 Hz to 16 kHz, each rising at once and "
        "falling smoothly; 1 is the loudest level of the whole file, 0 is 60 dB under it or silence."),
    jsFunction<band, IntegerIn<0, ANALYSIS_BAND_COUNT - 1>>("analysisGetBand", "index (analysisGetBandCount() bands)",
        "number, 0..1", "One band of analysisGetSpectrum()."),
    jsFunction<bandCount>("analysisGetBandCount", "", "integer: 16",
        "The number of spectrum bands (texels of the spectrum texture)."),
    jsFunction<timeSinceOnset>("analysisGetTimeSinceOnset", "", "number (seconds), or -1",
        "Seconds since the music's last onset (a hit, a note starting) at or before the current demo time; -1 before "
        "the first one and without music."),
    jsFunction<timeSinceBeat>("analysisGetTimeSinceBeat", "", "number (seconds), or -1",
        "Seconds since the music's last beat at or before the current demo time; -1 before the first one and without "
        "music."),
    jsFunction<tempo>("analysisGetTempo", "", "number (beats per minute), or 0",
        "The music's tempo at the current demo time, between 60 and 200 beats per minute, found over the ten seconds "
        "around it; 0 where there is none (silence, or no rhythm)."),
    jsFunction<spectrumTexture>("analysisGetSpectrumTexture", "", "texture object",
        "A texture of one row of analysisGetBandCount() texels holding the spectrum (the same value in red, green and "
        "blue), kept at the current demo time every frame: bind it for a shader and read "
        "texture2D(tex, vec2((band + 0.5) / 16.0, 0.5)).r."),
    jsFunction<setSpectrumUniform, String>("analysisSetSpectrumUniform", "name", "integer: 1 when set",
        "Sets the uniform array `uniform float name[16];` of the active shader program to the spectrum at the current "
        "demo time.",
        "Without an active program, or without such an array in it, one line is logged and the result is 0."),
};

void bindingsAnalysisRegister(duk_context *ctx)
{
    jsRegisterFunctions(ctx, ANALYSIS_FUNCTIONS);
}
