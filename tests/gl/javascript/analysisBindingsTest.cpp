// The music analysis as scripts and shaders see it in a running demo: the values at the frame's
// time (the same again after a seek), the spectrum texture kept at the frame's time, the uniform
// array and the refusals.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fileBytes.h"
#include "glContext.h"
#include "logCapture.h"
#include "scriptEval.h"
#include "scriptedDemo.h"
#include "system/audio/analysis.h"
#include "system/audio/wav.h"
#include "system/graphics/pixelStore.h"
#include "system/javascript/javascript.h"

namespace {

constexpr int RATE = 44100;
// The fraction is cut off, giving index 8. The recorder script and the fragment shader write this
// 8 as a literal, so a different tone means changing those too.
constexpr int TONE_BAND = 8;  // 1000 Hz: 16 * log(1000 / 40) / log(16000 / 40) = 8.6

// Four seconds: a click at 0.5 s, a 1000 Hz tone of amplitude 0.5 from 1 to 3 s, silence around.
std::string musicWav()
{
    // Zeroed samples are the silence; the loops below write just the click and the tone.
    std::vector<short> samples(4 * RATE, 0);
    // Twenty samples of alternating sign last under half a millisecond, a sharp onset with no
    // lasting tone.
    for (int i = 0; i < 20; i++) {
        samples[(size_t)(RATE / 2 + i)] = (short)((i % 2 ? -1 : 1) * 28000);
    }
    // 16384 is half of the 16-bit range, so the tone's effective (RMS) level is 0.5 / sqrt(2),
    // about 0.354, which the loudness check expects.
    for (int i = RATE; i < 3 * RATE; i++) {
        samples[(size_t)i] = (short)(16384 * sin(6.283185307179586 * 1000 * i / RATE));
    }
    return monoWavBytes(samples, RATE);
}

// Keeps what the analysis functions gave at the last frame.
const char RECORDER[] = R"(var Seen = {};
Effect.define({
    init: function (name) { Seen.texture = analysisGetSpectrumTexture(); },
    run: function (name) {
        Seen.values = [analysisGetLoudness(), analysisGetSpectrum(), analysisGetBand(8), analysisGetBand(0),
                       analysisGetTimeSinceOnset(), analysisGetTimeSinceBeat(), analysisGetTempo(),
                       analysisGetBandCount()];
    }
});)";

// Draws a full-window quad whose red is band 8 and whose green is band 0, from the uniform array.
const char UNIFORM_EFFECT[] = R"(Effect.define({
    run: function (name) {
        Draw.canvas(0, 1, 0, 1);
        activateShaderProgram("show");
        Seen.set = analysisSetSpectrumUniform("bands");
        glBegin(GL_QUADS);
        glVertex2f(0, 0); glVertex2f(1, 0); glVertex2f(1, 1); glVertex2f(0, 1);
        glEnd();
        disableShaderProgram();
    }
});)";

// The array length must match the number of bands, 16. Band values from 0 to 1 can be written
// straight out as colour.
const char SHOW_FS[] = "uniform float bands[16];\n"
                       "void main() { gl_FragColor = vec4(bands[8], bands[0], 0.0, 1.0); }\n";
// ftransform applies the fixed-function matrices, so the quad follows the canvas the effect sets
// up.
const char QUAD_VS[] = "void main() { gl_Position = ftransform(); }\n";

// Runs a real demo with a generated song and two effects. Both scenes cover 0:00 to 0:10, so each
// frame the tests ask for runs both: the recorder stores the analysis values in the global Seen,
// and the uniform effect adds its result there and paints two bands. Tests render a frame and then
// read Seen, the texture or a pixel. GoogleTest builds a new fixture for each test, so no demo is
// shared.
class AnalysisBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The files have to exist before the demo starts, since its script refers to them by path.
        demo.write("data/music/song.wav", musicWav());
        demo.write("data/js/effects/recorder.js", RECORDER);
        demo.write("data/js/effects/uniform.js", UNIFORM_EFFECT);
        demo.write("data/shaders/show.fs", SHOW_FS);
        demo.write("data/shaders/quad.vs", QUAD_VS);
        demo.writeDemo("setPlaylistMusic(\"data/music/song.wav\");", R"(
            addShader("quad", "data/shaders/quad.vs");
            addShader("show", "data/shaders/show.fs");
            addShaderProgram("show");
            addShaderToProgramByName("show", "quad");
            addShaderToProgramByName("show", "show");
            addPlayerEffect("recorder", "data/js/effects/recorder.js");
            addPlayerEffect("uniform", "data/js/effects/uniform.js");
            addPlayerScene("", "recorder", "recorder", "0:00", "0:10");
            addPlayerScene("", "uniform", "uniform", "0:00", "0:10");)");
        demo.start(32, 32);
    }
    // The values the script saw at a frame of that time.
    std::string seenAt(float seconds)
    {
        demo.frameAt(seconds);
        // As one JSON string, the whole set of values can be compared for exact equality.
        return scriptEval(jsGetContext(), "JSON.stringify(Seen.values)");
    }
    // The spectrum texture's texels.
    std::vector<unsigned char> texels()
    {
        // One byte per band, as the texture holds one texel for each.
        std::vector<unsigned char> values(ANALYSIS_BAND_COUNT);
        GLint previous = 0;
        // The binding is put back at the end, so reading does not disturb the state the next frame
        // starts from.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, (GLuint)std::stoul(scriptEval(jsGetContext(), "Seen.texture.id")));
        PixelState saved;
        // glGetTexImage places its bytes by the current pack settings, and a leftover row length
        // or alignment could write them elsewhere, so the read stays between this pair.
        pixelStateBegin(&saved);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, values.data());
        pixelStateEnd(&saved);
        glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
        return values;
    }
    ScriptedDemo demo;
};

TEST_F(AnalysisBindingsTest, ScriptsSeeTheValuesOfTheFrameTimeAlsoAfterASeek)
{
    // The three times fall in the middle of the tone, 50 ms after the click and in the silence
    // after the tone.
    std::string during = seenAt(2.0f);
    std::string click = seenAt(0.55f);
    std::string silence = seenAt(3.5f);
    EXPECT_NE(during, click);
    EXPECT_EQ(seenAt(2.0f), during) << "the same time gives the same values after seeking away and back";
    EXPECT_EQ(seenAt(0.55f), click);
    EXPECT_EQ(seenAt(3.5f), silence);
    // Seen holds the last frame alone, so the frame at 2 s is run again before its values are
    // picked apart. Indexes follow the recorder's list: 0 loudness, 1 spectrum, 2 band 8, 4 time
    // since the onset, 7 band count.
    seenAt(2.0f);
    EXPECT_NEAR(std::stod(scriptEval(jsGetContext(), "Seen.values[0]")), 0.5 / sqrt(2.0), 0.01) << "loudness";
    EXPECT_EQ(scriptEval(jsGetContext(), "Seen.values[1].length"), "16");
    EXPECT_EQ(scriptEval(jsGetContext(), "Seen.values[2] === Seen.values[1][8]"), "true");
    EXPECT_EQ(scriptEval(jsGetContext(), "Seen.values[1].indexOf(Math.max.apply(null, Seen.values[1]))"), "8");
    EXPECT_EQ(scriptEval(jsGetContext(), "Seen.values[7]"), "16");
    seenAt(0.55f);
    // 0.55 - 0.5 = 0.05 s since the click, give or take 11 ms in where the onset is placed.
    EXPECT_NEAR(std::stod(scriptEval(jsGetContext(), "Seen.values[4]")), 0.05, 0.011) << "since the click";
    // Before the click there is no onset to measure from, which is reported as -1 rather than 0,
    // and the zero samples give a loudness of exactly 0.
    seenAt(0.2f);
    EXPECT_EQ(scriptEval(jsGetContext(), "Seen.values[4]"), "-1") << "no onset yet";
    EXPECT_EQ(scriptEval(jsGetContext(), "Seen.values[0]"), "0");
}

TEST_F(AnalysisBindingsTest, TheTextureFollowsEveryFrameWithoutBeingAskedAgain)
{
    // The times jump back and forward and include silence, so a texture left at an earlier frame
    // would not match. The script fetched it once, in init.
    for (float seconds : {2.0f, 0.2f, 1.5f}) {
        SCOPED_TRACE(seconds);
        demo.frameAt(seconds);
        float bands[ANALYSIS_BAND_COUNT];
        analysisGetSpectrum(seconds, bands);
        std::vector<unsigned char> expected;
        for (float band : bands) {
            // The expected byte is the band scaled to 255 and rounded to nearest: 0.5 gives 127.5
            // and so 128.
            expected.push_back((unsigned char)lround(band * 255));
        }
        EXPECT_EQ(texels(), expected);
    }
    // The loop's last frame, at 1.5 s, lies within the tone, so its band is at full scale.
    EXPECT_EQ(texels()[TONE_BAND], 255) << "the tone is the file's loudest";
}

TEST_F(AnalysisBindingsTest, TheUniformArrayCarriesTheBands)
{
    demo.frameAt(2.0f);
    float bands[ANALYSIS_BAND_COUNT];
    analysisGetSpectrum(2.0f, bands);
    // 1 means the uniform was set; the effect calls it while its program is active.
    EXPECT_EQ(scriptEval(jsGetContext(), "Seen.set"), "1");
    // The centre of the 32 x 32 window, with red in the top byte and green in the next. The
    // tolerance of 2 leaves room for rounding in the framebuffer.
    uint32_t pixel = glTestPixel(16, 16);
    EXPECT_NEAR((int)(pixel >> 24), lround(bands[TONE_BAND] * 255), 2);
    EXPECT_NEAR((int)((pixel >> 16) & 0xff), lround(bands[0] * 255), 2);
}

TEST_F(AnalysisBindingsTest, WrongArgumentsAreRefusedWithOneLine)
{
    // Bands run from 0 to 15, so 16 is the first index refused. The last call is made outside an
    // effect's run, where no shader program is active. A refusal returns 0 and logs one line
    // instead of stopping the script.
    struct Case {
        const char *code;
        const char *result;
        const char *line;
    } cases[] = {
        {"analysisGetBand(16)", "0", "analysisGetBand: argument 1 "},
        {"analysisGetBand('x')", "0", "analysisGetBand: argument 1 "},
        {"analysisSetSpectrumUniform('bands')", "0", "No active shader program"},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.code);
        // Capturing just around the call keeps start-up messages out of the count.
        logCaptureStart();
        std::string result = scriptEval(jsGetContext(), entry.code);
        std::string log = logCaptureStop();
        EXPECT_EQ(result, entry.result);
        EXPECT_EQ(countOccurrences(log, entry.line), 1) << log;
    }
}

}  // namespace
