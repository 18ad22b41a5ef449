// The music's analysis computed from its samples: per frame of a fixed hop the loudness, a spectrum
// of log-spaced bands and an onset measure, then the onsets, and (analysisRhythm) the tempo over
// time and the beats.
// Pure computation on the caller's thread; the module that serves the values is analysis.
#pragma once

#include <string>
#include <vector>

constexpr int ANALYSIS_FRAMES_PER_SECOND = 100;     // analysis frames per second of music: a 10 ms hop
constexpr int ANALYSIS_BAND_COUNT = 16;             // spectrum bands, log-spaced
constexpr double ANALYSIS_MAX_SECONDS = 900;        // music analysed from its start (15 minutes)
constexpr double ANALYSIS_BAND_LOW_HZ = 40;         // lower edge of the first band
constexpr double ANALYSIS_BAND_HIGH_HZ = 16000;     // upper edge of the last band (or 95 % of Nyquist)
constexpr double ANALYSIS_SPECTRUM_SECONDS = 0.02;  // the spectrum's window: the power of two above it
constexpr double ANALYSIS_LOUDNESS_SECONDS = 0.04;  // the loudness's window: the power of two above it
constexpr double ANALYSIS_LOW_RATE_HZ = 5600;       // the low bands come from the samples decimated under this
constexpr double ANALYSIS_LOW_SECONDS = 0.18;       // ... through a window of the power of two above this
constexpr double ANALYSIS_RANGE_DB = 60;            // band levels this far under the file's loudest are 0
constexpr double ANALYSIS_SILENCE_DB = -100;        // band levels under this (full scale 0 dB) are always 0
constexpr double ANALYSIS_RELEASE_SECONDS = 0.12;   // a band falls by 1/e in this time; it rises at once
constexpr double ANALYSIS_MIN_BPM = 60;             // the tempo is sought in this range
constexpr double ANALYSIS_MAX_BPM = 200;

// Everything known about one music file, as a function of the music time.
struct MusicAnalysis {
    std::string path;             // resolved file analysed
    long long modificationTime;   // of the file when analysed
    int sampleRate;               // of the file
    double hopSeconds;            // between frames: the hop in samples over the rate
    int frameCount;               // frame i is centred at i * hopSeconds
    std::vector<float> loudness;  // per frame: RMS of the samples around it, 0..1
    std::vector<float> bands;     // per frame ANALYSIS_BAND_COUNT values, 0..1, smoothed
    std::vector<float> onsets;    // onset times in seconds, ascending
    std::vector<float> beats;     // beat times in seconds, ascending
    std::vector<float> tempos;    // per frame: the tempo there in beats per minute, 0 where there is none
    float tempo;                  // the median of the tempos where there is one, 0 when there is none
    int truncated;                // the file was longer than ANALYSIS_MAX_SECONDS
};

// Analyses a music file; 0 with a reason when it cannot be read (the analysis stays empty), else 1,
// with a reason too when decoding stopped early (what was decoded is analysed, the rest is silence).
int analysisComputeFile(const char *path, MusicAnalysis *analysis, const char **reason);
// Analyses samples already in memory (mono, -1..1) at a rate; the same steps as a file.
void analysisComputeSamples(const float *samples, long long count, int sampleRate, MusicAnalysis *analysis);
