#include "system/audio/analysisCompute.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <kiss_fftr.h>

#include "system/audio/musicDecode.h"
#include "system/debug/debug.h"

constexpr int READ_CHUNK_FRAMES = 16384;       // samples fetched from the source at a time
constexpr size_t AHEAD_CHUNKS = 8;             // decoded chunks waiting for the transforms at most
constexpr long long DROP_SLACK = 1 << 16;      // samples kept before the window before the buffer shrinks
constexpr double BAND_NYQUIST_FRACTION = 0.95; // the last band stops short of the Nyquist frequency
constexpr double ONSET_COMPRESSION = 100;      // log(1 + c * magnitude): quiet detail counts in the flux
constexpr int ONSET_PEAK_FRAMES = 3;           // an onset is the largest flux within this many frames
constexpr int ONSET_MEAN_FRAMES = 10;          // ... and above the mean flux within this many frames
constexpr double ONSET_MEAN_FACTOR = 1.5;
constexpr double ONSET_MIN_FRACTION = 0.03;    // ... and above this fraction of the file's largest flux
constexpr double TEMPO_OCTAVE_SPREAD = 1.0;    // width of the lean towards the preferred tempo, octaves
constexpr double BEAT_TIGHTNESS = 100;         // how strongly beats keep the period
constexpr double SILENT_POWER = 1e-30;         // added before a logarithm of a power
constexpr float BAND_SNAP = 1.0f / 1024;       // smaller band values are 0
constexpr double TWO_PI = 6.283185307179586;

// Decodes a file ahead of the transforms on a thread of its own, so that the two run side by side;
// the chunks, and so the samples, are those the decoder would give the transforms itself.
struct DecodeAhead {
    MusicDecoder *decoder = nullptr;
    std::mutex mutex;                          // guards the fields below
    std::condition_variable changed;
    std::deque<std::vector<float>> chunks;     // decoded, not yet fetched; at most AHEAD_CHUNKS
    int ended = 0;                             // the last chunk (shorter than a whole one) is queued
    int stopped = 0;                           // the transforms want no more
    std::thread thread;
};

// Where the samples come from: a decoder (maybe decoding ahead), or an array in memory.
struct SampleSource {
    MusicDecoder *decoder;
    const float *samples;
    long long count, position;
    DecodeAhead *ahead;
};

// The decoding thread: queues whole chunks until the file ends or the transforms stop it.
static void decodeAheadRun(DecodeAhead *ahead)
{
    for (;;) {
        std::vector<float> chunk((size_t)READ_CHUNK_FRAMES);
        int got = musicDecodeRead(ahead->decoder, chunk.data(), READ_CHUNK_FRAMES);
        chunk.resize((size_t)got);
        std::unique_lock<std::mutex> lock(ahead->mutex);
        ahead->changed.wait(lock, [ahead] { return ahead->stopped || ahead->chunks.size() < AHEAD_CHUNKS; });
        if (ahead->stopped) {
            return;
        }
        ahead->chunks.push_back(std::move(chunk));
        ahead->ended = got < READ_CHUNK_FRAMES;
        ahead->changed.notify_all();
        if (ahead->ended) {
            return;
        }
    }
}

// Starts decoding ahead; 0 when no thread could be started (the transforms then decode themselves).
static int decodeAheadStart(DecodeAhead *ahead, MusicDecoder *decoder)
{
    ahead->decoder = decoder;
    try {
        ahead->thread = std::thread(decodeAheadRun, ahead);
    } catch (const std::system_error &) {
        return 0;
    }
    return 1;
}

// Stops the decoding thread and waits for it.
static void decodeAheadStop(DecodeAhead *ahead)
{
    {
        std::lock_guard<std::mutex> lock(ahead->mutex);
        ahead->stopped = 1;
    }
    ahead->changed.notify_all();
    ahead->thread.join();
}

// Takes the next decoded chunk (a whole one but for the last) into into; its length.
static int decodeAheadFetch(DecodeAhead *ahead, float *into)
{
    std::unique_lock<std::mutex> lock(ahead->mutex);
    if (ahead->chunks.empty() && ahead->ended) {
        return 0;
    }
    ahead->changed.wait(lock, [ahead] { return !ahead->chunks.empty(); });
    std::vector<float> chunk = std::move(ahead->chunks.front());
    ahead->chunks.pop_front();
    lock.unlock();
    ahead->changed.notify_all();
    std::copy(chunk.begin(), chunk.end(), into);
    return (int)chunk.size();
}

// The running state of one analysis: the transforms, the window of samples, the raw frame values.
struct FrameAnalyser {
    int hop, spectrumSize, onsetSize;
    kiss_fftr_cfg spectrumFft, onsetFft;
    std::vector<float> hann, input, onsetPrevious;
    std::vector<kiss_fft_cpx> output;
    std::vector<int> bandFirst, bandLast;  // bins of each band, [first, last)
    double powerScale;                     // turns |X|^2 into the power of a sine of that amplitude
    std::vector<float> buffer;             // samples from bufferStart on
    long long bufferStart;
    int ended;                             // the source has no more samples
    std::vector<float> bandDb, odf;        // raw band levels and onset flux, per frame
};

// Returns the smallest power of two at least n.
static int powerOfTwoAbove(int n)
{
    int size = 2;
    while (size < n) {
        size *= 2;
    }
    return size;
}

// Fetches up to count samples from the source; the number fetched.
static int fetchSamples(SampleSource *source, float *into, int count)
{
    if (source->ahead) {
        engineAssert(count == READ_CHUNK_FRAMES);
        return decodeAheadFetch(source->ahead, into);
    }
    if (source->decoder) {
        return musicDecodeRead(source->decoder, into, count);
    }
    long long left = source->count - source->position;
    int got = (int)(left < count ? left : count);
    std::copy(source->samples + source->position, source->samples + source->position + got, into);
    source->position += got;
    return got;
}

// Splits the spectrum's bins into log-spaced bands, each at least one bin wide.
static void makeBands(FrameAnalyser *fa, int sampleRate)
{
    double high = std::min(ANALYSIS_BAND_HIGH_HZ, sampleRate / 2.0 * BAND_NYQUIST_FRACTION);
    double binHz = (double)sampleRate / fa->spectrumSize;
    int bins = fa->spectrumSize / 2 + 1;
    int previous = 1;
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        double edge = ANALYSIS_BAND_LOW_HZ * pow(high / ANALYSIS_BAND_LOW_HZ, (band + 1.0) / ANALYSIS_BAND_COUNT);
        int first = band == 0 ? std::max(1, (int)lround(ANALYSIS_BAND_LOW_HZ / binHz)) : previous;
        int last = std::max(first + 1, (int)lround(edge / binHz));
        last = std::min(last, bins);
        first = std::min(first, last - 1);
        fa->bandFirst.push_back(first);
        fa->bandLast.push_back(last);
        previous = last;
    }
}

// Sets up the transforms and windows for a sample rate.
static void analyserInit(FrameAnalyser *fa, int sampleRate)
{
    *fa = {};
    fa->hop = std::max(1, (int)lround((double)sampleRate / ANALYSIS_FRAMES_PER_SECOND));
    fa->spectrumSize = powerOfTwoAbove((int)(sampleRate * ANALYSIS_SPECTRUM_SECONDS));
    fa->onsetSize = powerOfTwoAbove(fa->hop);
    fa->spectrumFft = kiss_fftr_alloc(fa->spectrumSize, 0, nullptr, nullptr);
    fa->onsetFft = kiss_fftr_alloc(fa->onsetSize, 0, nullptr, nullptr);
    fa->hann.resize((size_t)fa->spectrumSize);
    double sum = 0;
    for (int n = 0; n < fa->spectrumSize; n++) {
        fa->hann[(size_t)n] = (float)(0.5 - 0.5 * cos(TWO_PI * n / fa->spectrumSize));
        sum += fa->hann[(size_t)n];
    }
    fa->powerScale = (2 / sum) * (2 / sum);
    fa->input.resize((size_t)fa->spectrumSize);
    fa->output.resize((size_t)fa->spectrumSize / 2 + 1);
    fa->onsetPrevious.assign((size_t)fa->onsetSize / 2 + 1, 0.0f);
    makeBands(fa, sampleRate);
}

// Frees the transforms.
static void analyserDeinit(FrameAnalyser *fa)
{
    kiss_fftr_free(fa->spectrumFft);
    kiss_fftr_free(fa->onsetFft);
}

// Returns the sample at an absolute index: 0 before the start and past the end.
static float sampleAt(const FrameAnalyser *fa, long long index)
{
    long long at = index - fa->bufferStart;
    return index < 0 || at < 0 || at >= (long long)fa->buffer.size() ? 0.0f : fa->buffer[(size_t)at];
}

// Copies count samples from an absolute index into out: straight from the buffer when they lie in
// it, else one by one with silence outside the music.
static void copySamples(const FrameAnalyser *fa, long long first, int count, float *out)
{
    long long at = first - fa->bufferStart;
    if (first >= 0 && at >= 0 && at + count <= (long long)fa->buffer.size()) {
        std::copy(fa->buffer.begin() + at, fa->buffer.begin() + at + count, out);
        return;
    }
    for (int n = 0; n < count; n++) {
        out[n] = sampleAt(fa, first + n);
    }
}

// Reads samples until the buffer reaches end or the source ends.
static void fillUntil(FrameAnalyser *fa, SampleSource *source, long long end)
{
    while (!fa->ended && fa->bufferStart + (long long)fa->buffer.size() < end) {
        size_t used = fa->buffer.size();
        fa->buffer.resize(used + READ_CHUNK_FRAMES);
        int got = fetchSamples(source, fa->buffer.data() + used, READ_CHUNK_FRAMES);
        fa->buffer.resize(used + (size_t)got);
        fa->ended = got < READ_CHUNK_FRAMES;
    }
}

// Forgets the samples before first once enough of them have piled up.
static void dropBefore(FrameAnalyser *fa, long long first)
{
    long long stale = first - fa->bufferStart;
    if (stale > DROP_SLACK) {
        fa->buffer.erase(fa->buffer.begin(), fa->buffer.begin() + stale);
        fa->bufferStart = first;
    }
}

// The spectrum and loudness of the frame centred at sample c: band levels in dB and the RMS.
static float spectrumFrame(FrameAnalyser *fa, long long c)
{
    float *input = fa->input.data();
    const float *hann = fa->hann.data();
    copySamples(fa, c - fa->spectrumSize / 2, fa->spectrumSize, input);
    // NOTE: four running sums (the window is a power of two of at least 4), so that the additions
    // need not wait for each other.
    float sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
    for (int n = 0; n < fa->spectrumSize; n += 4) {
        sum0 += input[n] * input[n];
        sum1 += input[n + 1] * input[n + 1];
        sum2 += input[n + 2] * input[n + 2];
        sum3 += input[n + 3] * input[n + 3];
    }
    float squares = sum0 + sum1 + sum2 + sum3;
    for (int n = 0; n < fa->spectrumSize; n++) {
        input[n] *= hann[n];
    }
    kiss_fftr(fa->spectrumFft, fa->input.data(), fa->output.data());
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        double power = 0;
        for (int bin = fa->bandFirst[(size_t)band]; bin < fa->bandLast[(size_t)band]; bin++) {
            const kiss_fft_cpx &x = fa->output[(size_t)bin];
            power += ((double)x.r * x.r + (double)x.i * x.i) * fa->powerScale;
        }
        fa->bandDb.push_back((float)(10 * log10(power + SILENT_POWER)));
    }
    return std::min(1.0f, sqrtf(squares / (float)fa->spectrumSize));
}

// The onset flux of the hop-long block centred at sample c: how much the spectrum grew since the last.
static void onsetFrame(FrameAnalyser *fa, long long c)
{
    std::fill(fa->input.begin() + fa->hop, fa->input.begin() + fa->onsetSize, 0.0f);
    copySamples(fa, c - fa->hop / 2, fa->hop, fa->input.data());
    kiss_fftr(fa->onsetFft, fa->input.data(), fa->output.data());
    float flux = 0, scale = (float)(ONSET_COMPRESSION * 2.0 / fa->hop);
    for (size_t bin = 0; bin < fa->onsetPrevious.size(); bin++) {
        const kiss_fft_cpx &x = fa->output[bin];
        float level = log1pf(scale * sqrtf(x.r * x.r + x.i * x.i));
        flux += std::max(0.0f, level - fa->onsetPrevious[bin]);
        fa->onsetPrevious[bin] = level;
    }
    fa->odf.push_back(flux);
}

// Turns raw band levels into 0..1 under the file's loudest level, with an instant rise and a slow fall.
static void finishBands(FrameAnalyser *fa, MusicAnalysis *analysis)
{
    float peak = (float)(ANALYSIS_SILENCE_DB + ANALYSIS_RANGE_DB);
    for (float level : fa->bandDb) {
        peak = std::max(peak, level);
    }
    double release = exp(-analysis->hopSeconds / ANALYSIS_RELEASE_SECONDS);
    analysis->bands.assign(fa->bandDb.size(), 0.0f);
    for (int frame = 0; frame < analysis->frameCount; frame++) {
        for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
            size_t at = (size_t)frame * ANALYSIS_BAND_COUNT + (size_t)band;
            float level = (float)((fa->bandDb[at] - (peak - ANALYSIS_RANGE_DB)) / ANALYSIS_RANGE_DB);
            level = std::min(1.0f, std::max(0.0f, level));
            float held = frame > 0 ? (float)(analysis->bands[at - ANALYSIS_BAND_COUNT] * release) : 0.0f;
            float value = std::max(level, held);
            analysis->bands[at] = value < BAND_SNAP ? 0.0f : value;
        }
    }
}

// Returns the mean of the flux over frames [first, last] clipped to the file.
static double meanFlux(const std::vector<float> &odf, int first, int last)
{
    first = std::max(first, 0);
    last = std::min(last, (int)odf.size() - 1);
    double sum = 0;
    for (int i = first; i <= last; i++) {
        sum += odf[(size_t)i];
    }
    return last >= first ? sum / (last - first + 1) : 0;
}

// Returns 1 when frame i holds the largest flux of its neighbourhood (the first of equal ones).
static int isFluxPeak(const std::vector<float> &odf, int i)
{
    int count = (int)odf.size();
    for (int j = std::max(0, i - ONSET_PEAK_FRAMES); j <= std::min(count - 1, i + ONSET_PEAK_FRAMES); j++) {
        if ((j < i && odf[(size_t)j] >= odf[(size_t)i]) || (j > i && odf[(size_t)j] > odf[(size_t)i])) {
            return 0;
        }
    }
    return 1;
}

// Picks the onsets: peaks of the flux well above their surroundings.
static void pickOnsets(const std::vector<float> &odf, MusicAnalysis *analysis)
{
    float largest = odf.empty() ? 0.0f : *std::max_element(odf.begin(), odf.end());
    if (!(largest > 0)) {
        return;
    }
    for (int i = 0; i < (int)odf.size(); i++) {
        double value = odf[(size_t)i];
        if (value < ONSET_MIN_FRACTION * largest || !isFluxPeak(odf, i) ||
            value <= ONSET_MEAN_FACTOR * meanFlux(odf, i - ONSET_MEAN_FRAMES, i + ONSET_MEAN_FRAMES)) {
            continue;
        }
        analysis->onsets.push_back((float)(i * analysis->hopSeconds));
    }
}

// Returns the beat period in frames (fractional) that the flux repeats at best, or 0.
static double findPeriod(const std::vector<float> &odf, double hopSeconds)
{
    int shortest = (int)floor(60 / (ANALYSIS_MAX_BPM * hopSeconds));
    int longest = (int)ceil(60 / (ANALYSIS_MIN_BPM * hopSeconds));
    int count = (int)odf.size();
    if (count <= longest + 1) {
        return 0;
    }
    double mean = meanFlux(odf, 0, count - 1);
    std::vector<double> score((size_t)longest + 2, 0.0);
    int best = 0;
    for (int lag = shortest - 1; lag <= longest + 1; lag++) {
        double sum = 0;
        for (int i = 0; i + lag < count; i++) {
            sum += (odf[(size_t)i] - mean) * (odf[(size_t)(i + lag)] - mean);
        }
        double octaves = log2(60 / (lag * hopSeconds) / ANALYSIS_PREFERRED_BPM) / TEMPO_OCTAVE_SPREAD;
        score[(size_t)lag] = sum / (count - lag) * exp(-0.5 * octaves * octaves);
        if (lag >= shortest && lag <= longest && (best == 0 || score[(size_t)lag] > score[(size_t)best])) {
            best = lag;
        }
    }
    if (!(score[(size_t)best] > 0)) {
        return 0;
    }
    double left = score[(size_t)best - 1], middle = score[(size_t)best], right = score[(size_t)best + 1];
    double curvature = left - 2 * middle + right;
    return best + (curvature < 0 ? 0.5 * (left - right) / curvature : 0.0);
}

// Places beats on flux peaks a period apart by dynamic programming; frames of the beats, in order.
static std::vector<int> trackBeats(const std::vector<float> &odf, double period)
{
    int count = (int)odf.size();
    double mean = meanFlux(odf, 0, count - 1), spread = 0;
    for (float value : odf) {
        spread += (value - mean) * (value - mean);
    }
    spread = sqrt(spread / count) + 1e-9;
    std::vector<double> score((size_t)count);
    std::vector<int> back((size_t)count, -1);
    for (int i = 0; i < count; i++) {
        double best = 0;
        for (int j = i - (int)lround(2 * period); j <= i - (int)lround(period / 2); j++) {
            if (j < 0) {
                continue;
            }
            double stretch = log((i - j) / period);
            double candidate = score[(size_t)j] - BEAT_TIGHTNESS * stretch * stretch;
            if (candidate > best) {
                best = candidate;
                back[(size_t)i] = j;
            }
        }
        score[(size_t)i] = odf[(size_t)i] / spread + best;
    }
    int last = count - 1;
    for (int i = std::max(0, count - (int)lround(period)); i < count; i++) {
        last = score[(size_t)i] > score[(size_t)last] ? i : last;
    }
    std::vector<int> beats;
    for (int i = last; i >= 0; i = back[(size_t)i]) {
        beats.push_back(i);
    }
    std::reverse(beats.begin(), beats.end());
    return beats;
}

// Finds the tempo and the beats, kept between the first onset and a period after the last.
static void findBeats(const std::vector<float> &odf, MusicAnalysis *analysis)
{
    if ((int)analysis->onsets.size() < ANALYSIS_MIN_ONSETS_FOR_TEMPO) {
        return;
    }
    double period = findPeriod(odf, analysis->hopSeconds);
    if (!(period > 0)) {
        return;
    }
    analysis->tempo = (float)(60 / (period * analysis->hopSeconds));
    double periodSeconds = period * analysis->hopSeconds;
    double from = analysis->onsets.front() - periodSeconds / 2, to = analysis->onsets.back() + periodSeconds;
    for (int frame : trackBeats(odf, period)) {
        double time = frame * analysis->hopSeconds;
        if (time >= from && time <= to) {
            analysis->beats.push_back((float)time);
        }
    }
}

// Runs the frames over a source and derives everything from them.
static void computeFromSource(SampleSource *source, int sampleRate, MusicAnalysis *analysis)
{
    FrameAnalyser fa;
    analyserInit(&fa, sampleRate);
    analysis->sampleRate = sampleRate;
    analysis->hopSeconds = (double)fa.hop / sampleRate;
    long long maxFrames = (long long)(ANALYSIS_MAX_SECONDS * ANALYSIS_FRAMES_PER_SECOND);
    long long half = fa.spectrumSize / 2;
    for (long long frame = 0;; frame++) {
        long long c = frame * fa.hop;
        fillUntil(&fa, source, c + half);
        if (fa.ended && c >= fa.bufferStart + (long long)fa.buffer.size()) {
            break;
        }
        if (frame >= maxFrames) {
            analysis->truncated = 1;
            break;
        }
        analysis->loudness.push_back(spectrumFrame(&fa, c));
        onsetFrame(&fa, c);
        dropBefore(&fa, c + fa.hop - half);
    }
    analysis->frameCount = (int)analysis->loudness.size();
    finishBands(&fa, analysis);
    pickOnsets(fa.odf, analysis);
    findBeats(fa.odf, analysis);
    analyserDeinit(&fa);
}

void analysisComputeSamples(const float *samples, long long count, int sampleRate, MusicAnalysis *analysis)
{
    SampleSource source = {nullptr, samples, count, 0, nullptr};
    computeFromSource(&source, sampleRate, analysis);
}

int analysisComputeFile(const char *path, MusicAnalysis *analysis, const char **reason)
{
    MusicDecoder decoder;
    if (!musicDecodeOpen(&decoder, path, reason)) {
        return 0;
    }
    DecodeAhead ahead;
    int aheadRuns = decodeAheadStart(&ahead, &decoder);
    SampleSource source = {&decoder, nullptr, 0, 0, aheadRuns ? &ahead : nullptr};
    computeFromSource(&source, musicDecodeRate(&decoder), analysis);
    if (aheadRuns) {
        decodeAheadStop(&ahead);
    }
    int failed = decoder.failed;
    musicDecodeClose(&decoder);
    if (failed) {
        *reason = "decoding stopped early; the rest counts as silence";
    }
    return 1;
}
