// The music analysis on synthetic music with clicks at known times and tones at known
// frequencies, on the bundled demo's music, and on files that cannot be analysed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "logCapture.h"
#include "system/audio/analysis.h"
#include "system/audio/wav.h"
#include "system/debug/debug.h"

namespace fs = std::filesystem;

namespace {

constexpr int RATE = 44100;
constexpr double HOP = 1.0 / ANALYSIS_FRAMES_PER_SECOND;
constexpr double TWO_PI = 6.283185307179586;

// Clicks over silence, at offsets that fall anywhere inside a hop.
const double CLICKS[] = {0.5, 0.834, 1.2057, 1.613, 2.0021};

// Tones one second each, and the band each must light up most.
struct Tone {
    double start, frequency;
};
const Tone TONES[] = {{3.0, 100}, {4.0, 1000}, {5.0, 8000}};
constexpr double MUSIC_SECONDS = 8.0;  // silence after the last tone

// Returns the band holding a frequency: the bands split 40 Hz to 16 kHz evenly on a log scale.
int bandOf(double frequency)
{
    return (int)floor(ANALYSIS_BAND_COUNT * log(frequency / ANALYSIS_BAND_LOW_HZ) /
                      log(ANALYSIS_BAND_HIGH_HZ / ANALYSIS_BAND_LOW_HZ));
}

// A click: a 1 ms burst that dies away.
void addClick(std::vector<float> *samples, double at)
{
    size_t first = (size_t)lround(at * RATE);
    for (size_t i = 0; i < RATE / 1000 && first + i < samples->size(); i++) {
        (*samples)[first + i] += (float)(0.9 * exp(-(double)i / 8) * (i % 2 ? -1 : 1));
    }
}

// A sine of amplitude 0.5 over [start, start + seconds), with 5 ms fades.
void addTone(std::vector<float> *samples, double start, double seconds, double frequency)
{
    size_t first = (size_t)lround(start * RATE), count = (size_t)lround(seconds * RATE), fade = RATE / 200;
    for (size_t i = 0; i < count; i++) {
        double envelope = std::min(1.0, std::min((double)i, (double)(count - i)) / fade);
        (*samples)[first + i] += (float)(0.5 * envelope * sin(TWO_PI * frequency * (double)i / RATE));
    }
}

// The test music: clicks, then the tones, then silence.
std::vector<float> testMusic()
{
    std::vector<float> samples((size_t)(MUSIC_SECONDS * RATE), 0.0f);
    for (double click : CLICKS) {
        addClick(&samples, click);
    }
    for (const Tone &tone : TONES) {
        addTone(&samples, tone.start, 1.0, tone.frequency);
    }
    return samples;
}

// A sine of amplitude 0.4 gliding on a log scale from one frequency to another, with 5 ms fades.
std::vector<float> glide(double seconds, double from, double to)
{
    std::vector<float> samples((size_t)(seconds * RATE));
    size_t fade = RATE / 200;
    double phase = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        double envelope = std::min(1.0, (double)std::min(i, samples.size() - i) / fade);
        phase += TWO_PI * from * pow(to / from, (double)i / (double)samples.size()) / RATE;
        samples[i] = (float)(0.4 * envelope * sin(phase));
    }
    return samples;
}

// A drum kit's kick (0), snare (1) or hi-hat (2) added at a time.
void addDrum(std::vector<float> *samples, double at, int which)
{
    size_t first = (size_t)lround(at * RATE);
    uint32_t seed = 1;
    double phase = 0;
    for (size_t i = 0; i < RATE / 4 && first + i < samples->size(); i++) {
        double t = (double)i / RATE;
        seed = seed * 1664525u + 1013904223u;
        double noise = (double)(seed >> 8) / (1 << 24) * 2.0 - 1.0;
        phase += TWO_PI * (50.0 + 100.0 * exp(-t * 35.0)) / RATE;
        double value = which == 0 ? 0.6 * sin(phase) * exp(-t * 10.0)
                       : which == 1 ? (0.3 * noise + 0.2 * sin(TWO_PI * 185 * t)) * exp(-t * 18.0)
                                    : 0.1 * noise * exp(-t * 60.0);
        (*samples)[first + i] += (float)value;
    }
}

// Drums over [from, to) seconds at a tempo: kicks and snares in turn on the beats, hi-hats on the
// eighths; the beat times are added to beats.
void addDrums(std::vector<float> *samples, double from, double to, double bpm, std::vector<double> *beats)
{
    double beat = 60 / bpm;
    for (int n = 0; from + n * beat < to - 0.01; n++) {
        addDrum(samples, from + n * beat, n % 2);
        addDrum(samples, from + n * beat, 2);
        addDrum(samples, from + (n + 0.5) * beat, 2);
        beats->push_back(from + n * beat);
    }
}

// Analyses samples in memory.
MusicAnalysis analyseSamples(const std::vector<float> &samples)
{
    MusicAnalysis analysis = {};
    analysisComputeSamples(samples.data(), (long long)samples.size(), RATE, &analysis);
    return analysis;
}

// Returns the number of times within [from, to).
int countBetween(const std::vector<float> &times, double from, double to)
{
    return (int)std::count_if(times.begin(), times.end(), [&](float t) { return t >= from && t < to; });
}

// Returns the tempo of a frame time of an analysis.
float tempoAt(const MusicAnalysis &music, double seconds)
{
    return music.tempos[(size_t)lround(seconds / music.hopSeconds)];
}

// A temporary file's path, named after the running test: tests run side by side.
std::string testFilePath(const std::string &name)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = test ? std::string(test->name()) + "-" : std::string();
    return (fs::temp_directory_path() / (prefix + name)).generic_string();
}

// Writes samples as a 16-bit WAV of some channels (each the same); the file's path.
std::string writeWav(const std::vector<float> &samples, const std::string &name, int channels = 1)
{
    std::string path = testFilePath(name);
    FILE *file = fopen(path.c_str(), "wb");
    WavFormat format = {WAV_FORMAT_PCM, channels, RATE, 16, 2 * channels, 0, 0};
    wavWriteHeader(file, &format, samples.size() * 2 * (size_t)channels);
    for (float sample : samples) {
        short value = (short)lround(sample * 32767);
        for (int channel = 0; channel < channels; channel++) {
            fwrite(&value, 2, 1, file);
        }
    }
    fclose(file);
    return path;
}

// Analyses a file, expecting it to be read.
MusicAnalysis analyse(const std::string &path)
{
    MusicAnalysis analysis = {};
    const char *reason = nullptr;
    EXPECT_EQ(analysisComputeFile(path.c_str(), &analysis, &reason), 1) << (reason ? reason : "");
    EXPECT_EQ(reason, nullptr);
    return analysis;
}

class AnalysisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setVerbose(1);
        analysisReset();
    }
    void TearDown() override
    {
        analysisReset();
        for (const std::string &path : written) {
            remove(path.c_str());
        }
    }
    // Writes the test music and makes its analysis current, as the player does.
    std::string startMusic(int channels = 1)
    {
        std::string path = writeWav(testMusic(), "analysis-test-music.wav", channels);
        written.push_back(path);
        EXPECT_EQ(analysisStart(path.c_str(), nullptr), 1);
        analysisWait();
        return path;
    }
    std::vector<std::string> written;
};

TEST_F(AnalysisTest, EachClickGivesOneOnsetWithinAHop)
{
    startMusic();
    const MusicAnalysis *music = analysisGet();
    ASSERT_NE(music, nullptr);
    std::vector<float> early;
    for (float onset : music->onsets) {
        if (onset < 2.5f) {
            early.push_back(onset);
        }
    }
    ASSERT_EQ(early.size(), sizeof(CLICKS) / sizeof(CLICKS[0]));
    for (size_t i = 0; i < early.size(); i++) {
        EXPECT_NEAR(early[i], CLICKS[i], HOP) << "click " << i;
        // Just after a click, the time since the onset is the time since the click (within a hop).
        EXPECT_NEAR(analysisGetTimeSinceOnset((float)CLICKS[i] + 0.05f), 0.05, HOP) << "click " << i;
    }
}

TEST_F(AnalysisTest, EachToneLightsItsOwnBandMost)
{
    startMusic();
    for (const Tone &tone : TONES) {
        SCOPED_TRACE(tone.frequency);
        float bands[ANALYSIS_BAND_COUNT];
        analysisGetSpectrum((float)tone.start + 0.5f, bands);
        int loudest = (int)(std::max_element(bands, bands + ANALYSIS_BAND_COUNT) - bands);
        EXPECT_EQ(loudest, bandOf(tone.frequency));
        EXPECT_GT(bands[loudest], 0.8f);
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2).
        EXPECT_NEAR(analysisGetLoudness((float)tone.start + 0.5f), 0.5 / sqrt(2.0), 0.01);
    }
}

TEST_F(AnalysisTest, SilenceReadsZero)
{
    startMusic();
    const float silentTimes[] = {0.0f, 0.25f, 7.5f, 7.99f, 9.0f, 1000.0f, -1.0f};
    for (float t : silentTimes) {
        SCOPED_TRACE(t);
        float bands[ANALYSIS_BAND_COUNT];
        analysisGetSpectrum(t, bands);
        EXPECT_EQ(analysisGetLoudness(t), 0.0f);
        for (float band : bands) {
            EXPECT_EQ(band, 0.0f);
        }
    }
    EXPECT_EQ(analysisGetTimeSinceOnset(0.25f), -1.0f) << "no onset yet";
    EXPECT_EQ(analysisGetTimeSinceBeat(0.25f), -1.0f);
}

TEST_F(AnalysisTest, ValuesAtATimeAreTheSameWhateverWasAskedBefore)
{
    startMusic();
    const float times[] = {4.5f, 0.834f, 3.25f, 4.5f, 6.0f, 0.834f};
    std::vector<std::vector<float>> first;
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < sizeof(times) / sizeof(times[0]); i++) {
            float bands[ANALYSIS_BAND_COUNT];
            analysisGetSpectrum(times[i], bands);
            std::vector<float> values(bands, bands + ANALYSIS_BAND_COUNT);
            values.push_back(analysisGetLoudness(times[i]));
            values.push_back(analysisGetTimeSinceOnset(times[i]));
            values.push_back(analysisGetTimeSinceBeat(times[i]));
            values.push_back(analysisGetTempoAt(times[i]));
            if (pass == 0) {
                first.push_back(values);
            } else {
                EXPECT_EQ(values, first[i]) << "at " << times[i];
            }
        }
    }
}

TEST_F(AnalysisTest, StereoIsMixedToTheSameValues)
{
    written = {writeWav(testMusic(), "analysis-test-mono.wav", 1),
               writeWav(testMusic(), "analysis-test-stereo.wav", 2)};
    MusicAnalysis mono = analyse(written[0]);
    MusicAnalysis stereo = analyse(written[1]);
    EXPECT_EQ(mono.frameCount, stereo.frameCount);
    EXPECT_EQ(mono.onsets, stereo.onsets);
    EXPECT_EQ(mono.bands, stereo.bands);
}

TEST_F(AnalysisTest, ClicksEveryHalfSecondGiveTheirTempoAndBeats)
{
    std::vector<float> samples((size_t)(8 * RATE), 0.0f);
    for (int beat = 0; beat < 16; beat++) {
        addClick(&samples, 0.25 + 0.5 * beat);
    }
    MusicAnalysis music = {};
    analysisComputeSamples(samples.data(), (long long)samples.size(), RATE, &music);
    EXPECT_NEAR(music.tempo, 120.0, 1.0);
    ASSERT_GE(music.beats.size(), 14u);
    for (float beat : music.beats) {
        double offset = fmod(beat - 0.25 + 0.25, 0.5) - 0.25;  // distance to the nearest click
        EXPECT_NEAR(offset, 0.0, HOP) << "beat at " << beat;
    }
}

TEST_F(AnalysisTest, HeldTonesAndGlidesGiveNoOnsetAfterTheirStartAndNoTempo)
{
    struct Case {
        const char *name;
        std::vector<float> samples;
    } cases[] = {
        {"55 Hz held", glide(4, 55, 55)},
        {"220 Hz held", glide(4, 220, 220)},
        {"1 kHz held", glide(4, 1000, 1000)},
        {"glide 55 Hz to 5 kHz", glide(6, 55, 5000)},
        {"glide 3 kHz down to 100 Hz", glide(6, 3000, 100)},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        MusicAnalysis music = analyseSamples(entry.samples);
        EXPECT_LE(music.onsets.size(), 1u);
        EXPECT_EQ(countBetween(music.onsets, 0.1, 100), 0);
        EXPECT_EQ(music.tempo, 0.0f);
        EXPECT_TRUE(music.beats.empty());
    }
}

TEST_F(AnalysisTest, FastAndSlowPulsesGiveTheirOwnTempoNotAnOctaveOff)
{
    for (double bpm : {60.0, 100.0, 160.0, 180.0, 198.0}) {
        for (int drums = 0; drums < 2; drums++) {
            SCOPED_TRACE(std::to_string(bpm) + (drums ? " drums" : " clicks"));
            std::vector<float> samples((size_t)(12 * RATE), 0.0f);
            std::vector<double> beats;
            if (drums) {
                addDrums(&samples, 0.2, 12, bpm, &beats);
            } else {
                for (double at = 0.2; at < 11.9; at += 60 / bpm) {
                    addClick(&samples, at);
                    beats.push_back(at);
                }
            }
            MusicAnalysis music = analyseSamples(samples);
            EXPECT_NEAR(music.tempo, bpm, bpm * 0.01);
            EXPECT_NEAR(tempoAt(music, 6.0), bpm, bpm * 0.01);
            // Every beat lies on a hit, and the hits from the second on have their beat.
            size_t found = 0;
            for (double beat : beats) {
                found += countBetween(music.beats, beat - 0.03, beat + 0.03) == 1;
            }
            EXPECT_GE(found, beats.size() - 1);
            EXPECT_LE(music.beats.size(), beats.size());
        }
    }
}

TEST_F(AnalysisTest, ASilentGapHasNoBeatsAndNoTempo)
{
    std::vector<float> samples((size_t)(14 * RATE), 0.0f);
    std::vector<double> beats;
    addDrums(&samples, 0.2, 5, 120, &beats);
    addDrums(&samples, 8, 14, 120, &beats);
    MusicAnalysis music = analyseSamples(samples);
    EXPECT_EQ(countBetween(music.beats, 5.3, 7.95), 0);
    EXPECT_GE(countBetween(music.beats, 0, 5.3), 9);
    EXPECT_GE(countBetween(music.beats, 7.95, 14), 11);
    EXPECT_EQ(tempoAt(music, 6.5), 0.0f);
    EXPECT_NEAR(tempoAt(music, 3.0), 120, 1.2);
    EXPECT_NEAR(tempoAt(music, 11.0), 120, 1.2);
}

TEST_F(AnalysisTest, ATempoChangeIsFollowedByTheTempoAndTheBeats)
{
    std::vector<float> samples((size_t)(26 * RATE), 0.0f);
    std::vector<double> beats;
    addDrums(&samples, 0.2, 13, 100, &beats);
    addDrums(&samples, 13, 26, 140, &beats);
    MusicAnalysis music = analyseSamples(samples);
    EXPECT_NEAR(tempoAt(music, 4.0), 100, 1.0);
    EXPECT_NEAR(tempoAt(music, 22.0), 140, 1.4);
    size_t found = 0;
    for (double beat : beats) {
        found += countBetween(music.beats, beat - 0.03, beat + 0.03) == 1;
    }
    EXPECT_GE(found, beats.size() * 9 / 10) << "of " << beats.size();
    EXPECT_LE(music.beats.size(), beats.size() + 2);
}

TEST_F(AnalysisTest, AToneAtABandsCentreLeavesItsNeighboursTwentyDecibelsLower)
{
    // One second of each band's centre frequency in turn; band values span 60 dB, so 20 dB is a third.
    std::vector<float> samples((size_t)(ANALYSIS_BAND_COUNT + 1) * RATE, 0.0f);
    double ratio = pow(ANALYSIS_BAND_HIGH_HZ / ANALYSIS_BAND_LOW_HZ, 1.0 / ANALYSIS_BAND_COUNT);
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        addTone(&samples, band, 1.0, ANALYSIS_BAND_LOW_HZ * pow(ratio, band + 0.5));
    }
    MusicAnalysis music = analyseSamples(samples);
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        SCOPED_TRACE(band);
        const float *bands = &music.bands[(size_t)lround((band + 0.5) / music.hopSeconds) * ANALYSIS_BAND_COUNT];
        EXPECT_GT(bands[band], 0.9f);
        for (int neighbour : {band - 1, band + 1}) {
            if (neighbour >= 0 && neighbour < ANALYSIS_BAND_COUNT) {
                EXPECT_LE(bands[neighbour], bands[band] - 20.0 / ANALYSIS_RANGE_DB) << "band " << neighbour;
            }
        }
    }
}

TEST_F(AnalysisTest, TheBundledMusicHasItsKicksAndTempo)
{
    // data/music/harbor.ogg: 120 beats a minute, a kick on every beat, for 12 seconds. A kick is
    // a low falling sine whose energy builds over its first milliseconds: it is found within two hops.
    MusicAnalysis music = analyse(std::string(SOURCE_DIR) + "/data/music/harbor.ogg");
    EXPECT_NEAR(music.frameCount * music.hopSeconds, 12.0, 0.05);
    EXPECT_NEAR(music.tempo, 120.0, 1.0);
    for (int beat = 0; beat < 24; beat++) {
        double kick = 0.5 * beat;
        bool found = false;
        for (float onset : music.onsets) {
            found = found || fabs(onset - kick) <= 2 * HOP;
        }
        EXPECT_TRUE(found) << "no onset at the kick of " << kick << " s";
    }
}

TEST_F(AnalysisTest, FilesThatCannotBeAnalysedLogOneLineAndReadZero)
{
    std::string riffJunk = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    std::string zeroChannels = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\0\0\x44\xac\0\0\0\0\0\0\0\0\x10\0data\0\0\0\0", 44);
    std::string slowRate = std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x10\0\0\0\x20\0\0\0\x02\0\x10\0data\0\0\0\0", 44);
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "not music at all"},
        {"ogg junk", "OggS" + std::string(3000, '\x5a')},
        {"riff junk", riffJunk},
        {"zero channels", zeroChannels},
        {"rate 16", slowRate},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        analysisReset();
        std::string path = testFilePath("analysis-test-bad.bin");
        FILE *file = fopen(path.c_str(), "wb");
        fwrite(entry.bytes.data(), 1, entry.bytes.size(), file);
        fclose(file);
        logCaptureStart();
        analysisStart(path.c_str(), nullptr);
        analysisWait();
        float bands[ANALYSIS_BAND_COUNT];
        analysisGetSpectrum(1.0f, bands);
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, "not analysed"), 1) << log;
        EXPECT_EQ(countOccurrences(log, "():"), 1) << "one line: " << log;
        EXPECT_EQ(analysisGetLoudness(1.0f), 0.0f);
        EXPECT_EQ(analysisGetTempo(), 0.0f);
        EXPECT_EQ(analysisGetTimeSinceOnset(1.0f), -1.0f);
        for (float band : bands) {
            EXPECT_EQ(band, 0.0f);
        }
        remove(path.c_str());
    }
}

// A WAV cut short of what its header announces is analysed as far as it goes, and says so; a folder
// named as the music is refused as not a file.
TEST_F(AnalysisTest, ACutShortWavAndAFolderSayWhatTheyAre)
{
    std::string path = writeWav(testMusic(), "analysis-test-cut.wav");
    written.push_back(path);
    fs::resize_file(path, WAV_HEADER_SIZE + 2 * RATE);  // one second of the eight the header announces
    std::string folder = testFilePath("analysis-test-folder.wav");
    fs::create_directories(folder);
    struct Case {
        std::string path, line;
        int frames;
    } cases[] = {
        {path, "WARNING: Music '" + path + "' analysed in part: decoding stopped early; the rest counts as silence\n",
         ANALYSIS_FRAMES_PER_SECOND},
        {folder, "WARNING: Music '" + folder + "' not analysed: it is a directory, not a regular file; its analysis values stay 0\n", 0},
    };
    for (const Case &c : cases) {
        analysisReset();
        logCaptureStart();
        analysisStart(c.path.c_str(), nullptr);
        analysisWait();
        std::string log = logCaptureStop();
        EXPECT_EQ(countOccurrences(log, c.line), 1) << log;
        EXPECT_EQ(countOccurrences(log, "():"), 1) << "one line: " << log;
        ASSERT_NE(analysisGet(), nullptr);
        EXPECT_NEAR(analysisGet()->frameCount, c.frames, 2);
    }
    fs::remove(folder);
}

// An analysis started early with nobody to tell (as at start-up) tells the loading, which asks for
// the same file later, once, when the wait joins it.
TEST_F(AnalysisTest, AnEarlyAnalysisTellsTheLoadingThatAsksLater)
{
    static int told;
    told = 0;
    std::string path = writeWav(testMusic(), "analysis-test-music.wav");
    written.push_back(path);
    ASSERT_EQ(analysisStart(path.c_str(), nullptr), 1);
    EXPECT_EQ(analysisStart(path.c_str(), [] { told++; }), 1);
    EXPECT_EQ(analysisStart(path.c_str(), [] { told++; }), 0) << "one is told";
    EXPECT_EQ(told, 0);
    analysisWait();
    analysisWait();
    EXPECT_EQ(told, 1);
    ASSERT_NE(analysisGet(), nullptr);
    EXPECT_GT(analysisGet()->frameCount, 0);
    EXPECT_EQ(analysisStart(path.c_str(), [] { told++; }), 0) << "joined: nothing more to tell";
}

TEST_F(AnalysisTest, AnUnchangedFileIsNotAnalysedAgain)
{
    std::string path = startMusic();
    EXPECT_TRUE(analysisIsCurrent(path.c_str()));
    EXPECT_EQ(analysisStart(path.c_str(), nullptr), 0);
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
    EXPECT_FALSE(analysisIsCurrent(path.c_str()));
    EXPECT_EQ(analysisStart(path.c_str(), nullptr), 1);
}

}  // namespace
