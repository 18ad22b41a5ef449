#include "system/audio/analysisRhythm.h"

#include <algorithm>
#include <cmath>

#include <kiss_fftr.h>

constexpr double TEMPO_WINDOW_SECONDS = 10;   // the tempo at a time is that of the music this long around it
constexpr double TEMPO_STEP_SECONDS = 0.5;    // between the windows
constexpr int TEMPO_HARMONICS = 4;            // a period scores by the repetition at 1 to this many periods
constexpr double TEMPO_BPM_STEP = 0.25;       // the tempos tried, then refined between them
constexpr int TEMPO_MIN_ONSETS = 4;           // a window with fewer onsets has no tempo
constexpr double TEMPO_MIN_STRENGTH = 0.1;    // ... nor one repeating less than this (1: exactly)
constexpr double TEMPO_LEAN = 0.3;            // related tempos score by how well they repeat times tempo^this
constexpr double TEMPO_RELATED_SEARCH = 0.02; // ... found this close (a fraction) to the multiple
constexpr int TEMPO_MEDIAN_WINDOWS = 5;       // the tempo of a window is the median over this many windows
constexpr double BEAT_TIGHTNESS = 100;        // how strongly beats keep the period
constexpr double BEAT_MIN_LOUDNESS = 0.001;   // no beat where the music is quieter (RMS, -60 dB)
constexpr double TEMPO_SILENT_SECONDS = 1.5;  // ... and no tempo where it is that quiet this long

// The autocorrelation of windows of the measure, through one transform set up once.
struct Correlator {
    int size;
    kiss_fftr_cfg forward, inverse;
    std::vector<float> input;
    std::vector<kiss_fft_cpx> spectrum;
    std::vector<double> lags;  // per lag: the mean product over the overlap, over lag 0's
};

// Correlates count values of the measure (mean removed) with themselves for lags 0 to maxLag.
static void correlate(Correlator *c, const float *odf, int count, int maxLag)
{
    double mean = 0;
    for (int i = 0; i < count; i++) {
        mean += odf[i];
    }
    mean /= count;
    std::fill(c->input.begin(), c->input.end(), 0.0f);
    for (int i = 0; i < count; i++) {
        c->input[(size_t)i] = (float)(odf[i] - mean);
    }
    kiss_fftr(c->forward, c->input.data(), c->spectrum.data());
    for (kiss_fft_cpx &x : c->spectrum) {
        x.r = x.r * x.r + x.i * x.i;
        x.i = 0;
    }
    kiss_fftri(c->inverse, c->spectrum.data(), c->input.data());
    double zero = c->input[0] / count;
    c->lags.assign((size_t)maxLag + 2, 0.0);
    for (int lag = 0; lag <= maxLag + 1 && lag < count; lag++) {
        c->lags[(size_t)lag] = zero > 0 ? c->input[(size_t)lag] / (count - lag) / zero : 0.0;
    }
}

// Returns how well the correlated window repeats at a period in frames (fractional): the mean of
// the correlation at its first multiples that fit, read between lags.
static double periodScore(const Correlator *c, double period)
{
    int maxLag = (int)c->lags.size() - 2;
    double sum = 0;
    int used = 0;
    for (int k = 1; k <= TEMPO_HARMONICS && k * period <= maxLag; k++, used++) {
        double lag = k * period;
        int below = (int)lag;
        double weight = lag - below;
        sum += c->lags[(size_t)below] * (1 - weight) + c->lags[(size_t)below + 1] * weight;
    }
    return used ? sum / used : 0.0;
}

// Returns the tempo near bpm (within a fraction either way) that the window repeats at best, and its score.
static double bestTempoNear(const Correlator *c, double hopSeconds, double bpm, double fraction, double *score)
{
    double best = 0;
    *score = -1;
    for (double tried = bpm * (1 - fraction); tried <= bpm * (1 + fraction); tried += TEMPO_BPM_STEP / 4) {
        double value = periodScore(c, 60 / (tried * hopSeconds));
        if (value > *score) {
            *score = value;
            best = tried;
        }
    }
    return best;
}

// Returns the tempo of one correlated window, or 0: the period that repeats best, then of the
// tempos related to it (a pulse repeats at every multiple of its period) the one that repeats
// best with a lean towards the faster, which a pulse train repeating as well at a longer period
// and a beat subdivided more weakly both need.
static double windowTempo(const Correlator *c, double hopSeconds)
{
    double best = 0, bestScore = -1;
    for (double bpm = ANALYSIS_MIN_BPM; bpm <= ANALYSIS_MAX_BPM; bpm += TEMPO_BPM_STEP) {
        double value = periodScore(c, 60 / (bpm * hopSeconds));
        if (value > bestScore) {
            bestScore = value;
            best = bpm;
        }
    }
    best = bestTempoNear(c, hopSeconds, best, TEMPO_BPM_STEP / best, &bestScore);
    if (!(bestScore >= TEMPO_MIN_STRENGTH)) {
        return 0;
    }
    double chosen = best, chosenValue = bestScore * pow(best, TEMPO_LEAN);
    for (double multiple : {1.0 / 3, 0.5, 2.0 / 3, 1.5, 2.0, 3.0}) {
        double score = 0, tempo = best * multiple;
        if (tempo * (1 + TEMPO_RELATED_SEARCH) < ANALYSIS_MIN_BPM || tempo * (1 - TEMPO_RELATED_SEARCH) > ANALYSIS_MAX_BPM) {
            continue;
        }
        tempo = bestTempoNear(c, hopSeconds, tempo, TEMPO_RELATED_SEARCH, &score);
        if (tempo >= ANALYSIS_MIN_BPM && tempo <= ANALYSIS_MAX_BPM && score * pow(tempo, TEMPO_LEAN) > chosenValue) {
            chosen = tempo;
            chosenValue = score * pow(tempo, TEMPO_LEAN);
        }
    }
    return chosen;
}

// Returns the number of onsets in [from, to) seconds.
static int onsetsBetween(const std::vector<float> &onsets, double from, double to)
{
    auto first = std::lower_bound(onsets.begin(), onsets.end(), (float)from);
    auto last = std::lower_bound(onsets.begin(), onsets.end(), (float)to);
    return (int)(last - first);
}

// Finds the tempo of each window, the median over neighbouring windows, and that of each frame.
static void findTempos(const std::vector<float> &odf, MusicAnalysis *analysis)
{
    int count = (int)odf.size(), window = (int)lround(TEMPO_WINDOW_SECONDS / analysis->hopSeconds);
    int step = std::max(1, (int)lround(TEMPO_STEP_SECONDS / analysis->hopSeconds));
    int maxLag = (int)ceil(TEMPO_HARMONICS * 60 / (ANALYSIS_MIN_BPM * analysis->hopSeconds));
    Correlator c;
    c.size = 2;
    while (c.size < window + maxLag + 2) {
        c.size *= 2;
    }
    c.forward = kiss_fftr_alloc(c.size, 0, nullptr, nullptr);
    c.inverse = kiss_fftr_alloc(c.size, 1, nullptr, nullptr);
    c.input.resize((size_t)c.size);
    c.spectrum.resize((size_t)c.size / 2 + 1);
    std::vector<float> tempos;
    for (int centre = 0; centre < count + step - 1; centre += step) {
        int first = std::max(0, centre - window / 2), last = std::min(count, centre + window / 2);
        double tempo = 0;
        if (onsetsBetween(analysis->onsets, first * analysis->hopSeconds, last * analysis->hopSeconds) >= TEMPO_MIN_ONSETS) {
            correlate(&c, odf.data() + first, last - first, std::min(maxLag, (last - first) / 2));
            tempo = windowTempo(&c, analysis->hopSeconds);
        }
        tempos.push_back((float)tempo);
    }
    kiss_fftr_free(c.forward);
    kiss_fftr_free(c.inverse);
    analysis->tempos.assign((size_t)count, 0.0f);
    int windows = (int)tempos.size();
    for (int w = 0; w < windows; w++) {
        std::vector<float> around;
        for (int v = std::max(0, w - TEMPO_MEDIAN_WINDOWS / 2); v <= std::min(windows - 1, w + TEMPO_MEDIAN_WINDOWS / 2); v++) {
            around.push_back(tempos[(size_t)v]);
        }
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        float tempo = tempos[(size_t)w] > 0 ? around[around.size() / 2] : 0.0f;
        for (int i = std::max(0, w * step - step / 2); i < std::min(count, w * step + (step + 1) / 2); i++) {
            analysis->tempos[(size_t)i] = tempo;
        }
    }
}

// Places beats on measure peaks a period apart by dynamic programming, the period that of the
// tempo at each frame; chains end where there is no tempo. Frames of the beats, in order.
static std::vector<int> trackBeats(const std::vector<float> &odf, const MusicAnalysis *analysis)
{
    int count = (int)odf.size();
    double mean = 0, spread = 0;
    for (float value : odf) {
        mean += value / count;
    }
    for (float value : odf) {
        spread += (value - mean) * (value - mean);
    }
    spread = sqrt(spread / count) + 1e-9;
    std::vector<double> score((size_t)count, 0.0);
    std::vector<int> back((size_t)count, -1), start((size_t)count, 0);
    for (int i = 0; i < count; i++) {
        double tempo = analysis->tempos[(size_t)i];
        start[(size_t)i] = tempo > 0 && i > 0 && analysis->tempos[(size_t)i - 1] > 0 ? start[(size_t)i - 1] : i;
        if (!(tempo > 0)) {
            continue;
        }
        double period = 60 / (tempo * analysis->hopSeconds), best = 0;
        int from = std::max(start[(size_t)i], i - (int)lround(2 * period));
        for (int j = from; j <= i - (int)lround(period / 2); j++) {
            double stretch = log((i - j) / period);
            double candidate = score[(size_t)j] - BEAT_TIGHTNESS * stretch * stretch;
            if (candidate > best) {
                best = candidate;
                back[(size_t)i] = j;
            }
        }
        score[(size_t)i] = odf[(size_t)i] / spread + best;
    }
    std::vector<int> beats;
    for (int end = count - 1; end >= 0; end = start[(size_t)end] - 1) {
        double tempo = analysis->tempos[(size_t)end];
        if (!(tempo > 0)) {
            continue;
        }
        int last = end;
        for (int i = std::max(start[(size_t)end], end - (int)lround(60 / (tempo * analysis->hopSeconds))); i <= end; i++) {
            last = score[(size_t)i] > score[(size_t)last] ? i : last;
        }
        for (int i = last; i >= 0; i = back[(size_t)i]) {
            beats.push_back(i);
        }
    }
    std::reverse(beats.begin(), beats.end());
    return beats;
}

// Takes the tempo away where the music is silent for TEMPO_SILENT_SECONDS or more.
static void silenceTempos(MusicAnalysis *analysis)
{
    int longest = (int)lround(TEMPO_SILENT_SECONDS / analysis->hopSeconds);
    for (int first = 0; first < analysis->frameCount;) {
        int last = first;
        while (last < analysis->frameCount && analysis->loudness[(size_t)last] < BEAT_MIN_LOUDNESS) {
            last++;
        }
        if (last - first >= longest) {
            std::fill(analysis->tempos.begin() + first, analysis->tempos.begin() + last, 0.0f);
        }
        first = last + 1;
    }
}

void analysisRhythmFind(const std::vector<float> &odf, double delaySeconds, MusicAnalysis *analysis)
{
    if (odf.empty()) {
        return;
    }
    findTempos(odf, analysis);
    silenceTempos(analysis);
    std::vector<float> found;
    for (float tempo : analysis->tempos) {
        if (tempo > 0) {
            found.push_back(tempo);
        }
    }
    if (found.empty()) {
        return;
    }
    std::nth_element(found.begin(), found.begin() + found.size() / 2, found.end());
    analysis->tempo = found[found.size() / 2];
    double end = analysis->frameCount * analysis->hopSeconds;
    for (int frame : trackBeats(odf, analysis)) {
        double period = 60 / analysis->tempos[(size_t)frame];
        double time = std::min(end, frame * analysis->hopSeconds + delaySeconds);
        if (analysis->loudness[(size_t)frame] < BEAT_MIN_LOUDNESS || time < analysis->onsets.front() - period / 2 ||
            time > analysis->onsets.back() + period || (!analysis->beats.empty() && time <= analysis->beats.back())) {
            continue;
        }
        analysis->beats.push_back((float)time);
    }
}
