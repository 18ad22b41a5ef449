#include "system/audio/analysisCompute.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include <kiss_fftr.h>

#include "system/audio/analysisRhythm.h"
#include "system/audio/musicDecode.h"
#include "system/debug/debug.h"
#include "system/thread/threadGl.h"

constexpr int READ_CHUNK_FRAMES = 16384;       // samples fetched from the source at a time
constexpr size_t AHEAD_CHUNKS = 8;             // decoded chunks waiting for the transforms at most
constexpr long long DROP_SLACK = 1 << 16;      // samples kept before the window before the buffer shrinks
constexpr double BAND_NYQUIST_FRACTION = 0.95; // the last band stops short of the Nyquist frequency
constexpr double ONSET_COMPRESSION = 10;       // log(1 + c * amplitude): quiet detail counts in the measure
constexpr int ONSET_LAG_FRAMES = 2;            // the spectrum is compared with the one this many frames before
constexpr int ONSET_PEAK_FRAMES = 3;           // an onset is the largest measure within this many frames
constexpr int ONSET_MEAN_BEFORE = 10;          // ... and above the mean measure over this many frames before
constexpr int ONSET_MEAN_AFTER = 7;            // ... and this many after
constexpr double ONSET_MEAN_FACTOR = 1.5;      // ... times this
constexpr double ONSET_MIN_MEASURE = 1.0;      // ... plus this floor (a sine's step of 0 to -50 dB exceeds it)
constexpr double ONSET_MIN_FRACTION = 0.02;    // ... and above this fraction of the file's largest measure
constexpr double ONSET_DELAY_WINDOWS = -0.1;   // an attack peaks the measure this fraction of a window late
constexpr double LOW_MIN_BINS = 2.5;           // a band nearer its edges than this many bins uses the low transform
constexpr int LOW_STEP_FRAMES = 2;             // the low transform runs every this many frames, lines between
constexpr int LOW_TAPS_PER_FACTOR = 8;         // taps of the decimation filter per decimated sample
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
    if (!threadGlCanStartThreads()) {
        return 0;
    }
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

// One transform of the frames: its window, its buffers and the power of a sine's amplitude.
struct Transform {
    int size;
    kiss_fftr_cfg fft;
    std::vector<float> hann, input;
    std::vector<kiss_fft_cpx> output;
    double amplitudeScale;                 // turns |X| into the amplitude of a sine at that bin
};

// The running state of one analysis: the transforms, the window of samples, the raw frame values.
struct FrameAnalyser {
    int hop, lowFactor;
    Transform main, low;                   // the frames at the rate, and the low bands' decimated ones
    std::vector<float> taps;               // the decimation's low-pass filter, centred on tapsMiddle,
    int tapsMiddle;                        // zeros after it up to a multiple of 4
    std::vector<int> bandLow;              // per band: 1 when the low transform measures it
    std::vector<int> bandFirst;            // per band: its first bin, the weights of its bins from
    std::vector<int> bandOffset;           // bandOffset[band] to bandOffset[band + 1]
    std::vector<float> bandWeights;        // the share of each bin inside the band's edges
    std::vector<float> loudnessInput;      // the samples the loudness is measured over
    std::vector<float> buffer;             // samples from bufferStart on
    long long bufferStart;
    int ended;                             // the source has no more samples
    std::vector<float> lowBuffer;          // decimated samples from lowStart on
    long long lowStart;
    std::vector<std::vector<float>> levels;  // compressed amplitudes of the last frames, a ring
    std::vector<std::vector<float>> rhythmLevels;  // band amplitudes of the last frames, a ring
    std::vector<int> rhythmFirst;          // per band (and one past the last) its first bin of the main transform
    long long frame;                       // the frame being measured
    std::vector<float> bandDb, odf;        // raw band levels and the onset measure, per frame
    std::vector<float> rhythmOdf;          // the measure the rhythm is found from, per frame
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

// Sets up a transform of a size with its Hann window.
static void transformInit(Transform *transform, int size)
{
    transform->size = size;
    transform->fft = kiss_fftr_alloc(size, 0, nullptr, nullptr);
    transform->hann.resize((size_t)size);
    double sum = 0;
    for (int n = 0; n < size; n++) {
        transform->hann[(size_t)n] = (float)(0.5 - 0.5 * cos(TWO_PI * n / size));
        sum += transform->hann[(size_t)n];
    }
    transform->amplitudeScale = 2 / sum;
    transform->input.resize((size_t)size);
    transform->output.resize((size_t)size / 2 + 1);
}

// Adds a band's bins to the weights: the share of each bin's width inside [low, high) Hz.
static void addBandBins(FrameAnalyser *fa, double low, double high, double binHz, int bins)
{
    int first = std::max(1, (int)floor(low / binHz + 0.5));
    int last = std::min(bins - 1, (int)floor(high / binHz + 0.5));
    if (last < first) {
        first = last = std::min(bins - 1, std::max(1, (int)lround(sqrt(low * high) / binHz)));
    }
    fa->bandFirst.push_back(first);
    for (int bin = first; bin <= last; bin++) {
        double inside = std::min(high, (bin + 0.5) * binHz) - std::max(low, (bin - 0.5) * binHz);
        fa->bandWeights.push_back(first == last ? 1.0f : (float)std::max(0.0, std::min(1.0, inside / binHz)));
    }
    fa->bandOffset.push_back((int)fa->bandWeights.size());
}

// Splits the spectrum into log-spaced bands with exact edges; a band too narrow for the main
// transform's bins is measured by the low one.
static void makeBands(FrameAnalyser *fa, int sampleRate)
{
    double high = std::min(ANALYSIS_BAND_HIGH_HZ, sampleRate / 2.0 * BAND_NYQUIST_FRACTION);
    double mainBinHz = (double)sampleRate / fa->main.size;
    double lowBinHz = (double)sampleRate / fa->lowFactor / fa->low.size;
    fa->bandOffset.push_back(0);
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        double lower = ANALYSIS_BAND_LOW_HZ * pow(high / ANALYSIS_BAND_LOW_HZ, (double)band / ANALYSIS_BAND_COUNT);
        double upper = ANALYSIS_BAND_LOW_HZ * pow(high / ANALYSIS_BAND_LOW_HZ, (band + 1.0) / ANALYSIS_BAND_COUNT);
        double centre = sqrt(lower * upper);
        int low = std::min(centre - lower, upper - centre) < LOW_MIN_BINS * mainBinHz;
        fa->bandLow.push_back(low);
        addBandBins(fa, lower, upper, low ? lowBinHz : mainBinHz, (low ? fa->low.size : fa->main.size) / 2 + 1);
        int first = band == 0 ? 1 : fa->rhythmFirst.back();
        fa->rhythmFirst.push_back(first);
        if (band == ANALYSIS_BAND_COUNT - 1) {
            fa->rhythmFirst.push_back(std::max(first, std::min(fa->main.size / 2 + 1, (int)lround(upper / mainBinHz))));
        }
    }
    for (int band = 1; band < ANALYSIS_BAND_COUNT; band++) {
        double edge = ANALYSIS_BAND_LOW_HZ * pow(high / ANALYSIS_BAND_LOW_HZ, (double)band / ANALYSIS_BAND_COUNT);
        fa->rhythmFirst[(size_t)band] = std::max(fa->rhythmFirst[(size_t)band - 1], std::min(fa->main.size / 2 + 1, (int)lround(edge / mainBinHz)));
    }
}

// Makes the decimation's low-pass filter: a Blackman-windowed sinc cut at the decimated Nyquist.
static void makeTaps(FrameAnalyser *fa)
{
    int count = fa->lowFactor == 1 ? 1 : LOW_TAPS_PER_FACTOR * fa->lowFactor + 1, middle = count / 2;
    double sum = 0;
    for (int n = 0; n < count; n++) {
        double x = (double)(n - middle) / fa->lowFactor;
        double sinc = n == middle ? 1.0 : sin(TWO_PI / 2 * x) / (TWO_PI / 2 * x);
        double window = count == 1 ? 1.0 : 0.42 - 0.5 * cos(TWO_PI * n / (count - 1)) + 0.08 * cos(2 * TWO_PI * n / (count - 1));
        fa->taps.push_back((float)(sinc * window));
        sum += sinc * window;
    }
    for (float &tap : fa->taps) {
        tap = (float)(tap / sum);
    }
    fa->tapsMiddle = middle;
    fa->taps.resize((fa->taps.size() + 3) / 4 * 4, 0.0f);
}

// Sets up the transforms and windows for a sample rate.
static void analyserInit(FrameAnalyser *fa, int sampleRate)
{
    *fa = {};
    fa->hop = std::max(1, (int)lround((double)sampleRate / ANALYSIS_FRAMES_PER_SECOND));
    fa->lowFactor = std::max(1, (int)ceil(sampleRate / ANALYSIS_LOW_RATE_HZ));
    transformInit(&fa->main, powerOfTwoAbove((int)(sampleRate * ANALYSIS_SPECTRUM_SECONDS)));
    transformInit(&fa->low, powerOfTwoAbove((int)(sampleRate / fa->lowFactor * ANALYSIS_LOW_SECONDS)));
    makeTaps(fa);
    makeBands(fa, sampleRate);
    fa->loudnessInput.resize((size_t)std::max(fa->main.size, powerOfTwoAbove((int)(sampleRate * ANALYSIS_LOUDNESS_SECONDS))));
    fa->levels.assign(ONSET_LAG_FRAMES + 1, std::vector<float>((size_t)fa->main.size / 2 + 1, 0.0f));
    fa->rhythmLevels.assign(ONSET_LAG_FRAMES + 1, std::vector<float>(ANALYSIS_BAND_COUNT, 0.0f));
    fa->lowStart = -(long long)fa->low.size / 2;
}

// Frees the transforms.
static void analyserDeinit(FrameAnalyser *fa)
{
    kiss_fftr_free(fa->main.fft);
    kiss_fftr_free(fa->low.fft);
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

// Returns how far the samples reach that the frame centred at sample 0 reads, either way.
static long long frameReach(const FrameAnalyser *fa)
{
    long long low = ((long long)fa->low.size / 2 + 2) * fa->lowFactor + (long long)fa->taps.size();
    return std::max((long long)fa->loudnessInput.size() / 2, low);
}

// Windows count samples (already in the transform's input) and transforms them.
static void transformRun(Transform *transform)
{
    float *input = transform->input.data();
    const float *hann = transform->hann.data();
    for (int n = 0; n < transform->size; n++) {
        input[n] *= hann[n];
    }
    kiss_fftr(transform->fft, input, transform->output.data());
}

// Appends the levels in dB of the bands a transform measures (low or not) at their places.
static void measureBands(FrameAnalyser *fa, const Transform *transform, int low, float *levels)
{
    double scale = transform->amplitudeScale * transform->amplitudeScale;
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        if (fa->bandLow[(size_t)band] != low) {
            continue;
        }
        double power = 0;
        int bin = fa->bandFirst[(size_t)band];
        for (int at = fa->bandOffset[(size_t)band]; at < fa->bandOffset[(size_t)band + 1]; at++, bin++) {
            const kiss_fft_cpx &x = transform->output[(size_t)bin];
            power += ((double)x.r * x.r + (double)x.i * x.i) * scale * fa->bandWeights[(size_t)at];
        }
        levels[band] = (float)(10 * log10(power + SILENT_POWER));
    }
}

// Returns log(1 + x) for x >= 0 within 2e-5: the exponent of 1 + x, and the logarithm of its
// mantissa m from the series of atanh((m - 1) / (m + 1)).
static inline float fastLog1p(float x)
{
    float y = 1.0f + x;
    uint32_t bits;
    memcpy(&bits, &y, sizeof(bits));
    int exponent = (int)((bits >> 23) & 0xff) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    memcpy(&m, &bits, sizeof(m));
    float t = (m - 1.0f) / (m + 1.0f), t2 = t * t;
    return (float)exponent * 0.69314718f + 2.0f * t * (1.0f + t2 * (1.0f / 3 + t2 * (1.0f / 5 + t2 * (1.0f / 7))));
}

// Returns how much compressed amplitudes grew since a frame before (levels of it in before),
// against the largest of each bin and its neighbours then, so that a held tone, and a tone gliding
// by less than a bin a frame, add nothing; now gets the levels of this frame.
static float spectralFlux(const Transform *transform, float compression, std::vector<float> *now,
                          const std::vector<float> &before)
{
    float scale = (float)(compression * transform->amplitudeScale);
    size_t bins = now->size();
    float *level = now->data();
    for (size_t bin = 0; bin < bins; bin++) {
        const kiss_fft_cpx &x = transform->output[bin];
        level[bin] = fastLog1p(scale * sqrtf(x.r * x.r + x.i * x.i));
    }
    // NOTE: the edges apart, so that the inner loop has no branch; four running sums, as for the loudness.
    const float *previous = before.data();
    float flux = std::max(0.0f, level[0] - std::max(previous[0], previous[1]));
    flux += std::max(0.0f, level[bins - 1] - std::max(previous[bins - 1], previous[bins - 2]));
    float sums[4] = {0, 0, 0, 0};
    for (size_t bin = 1; bin + 1 < bins; bin++) {
        float reference = std::max(previous[bin - 1], std::max(previous[bin], previous[bin + 1]));
        sums[bin & 3] += std::max(0.0f, level[bin] - reference);
    }
    flux += sums[0] + sums[1] + sums[2] + sums[3];
    return flux;
}

// The onset measures of the frame just transformed against ONSET_LAG_FRAMES before: one where
// quiet detail counts (for the onsets), and one of how much the amplitude of each band of the main
// transform grew, led by the loudest attacks (for the rhythm).
static void measureOnset(FrameAnalyser *fa)
{
    size_t now = (size_t)(fa->frame % (ONSET_LAG_FRAMES + 1)), before = (size_t)((fa->frame + 1) % (ONSET_LAG_FRAMES + 1));
    fa->odf.push_back(spectralFlux(&fa->main, (float)ONSET_COMPRESSION, &fa->levels[now], fa->levels[before]));
    float *level = fa->rhythmLevels[now].data(), rhythm = 0;
    const float *previous = fa->rhythmLevels[before].data();
    for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
        double power = 0;
        for (int bin = fa->rhythmFirst[(size_t)band]; bin < fa->rhythmFirst[(size_t)band + 1]; bin++) {
            const kiss_fft_cpx &x = fa->main.output[(size_t)bin];
            power += (double)x.r * x.r + (double)x.i * x.i;
        }
        level[band] = (float)(sqrt(power) * fa->main.amplitudeScale);
        rhythm += std::max(0.0f, level[band] - previous[band]);
    }
    fa->rhythmOdf.push_back(rhythm);
}

// Extends the decimated samples to cover [first, first + count) and forgets those long before.
static void decimateUntil(FrameAnalyser *fa, long long first, int count)
{
    if (first - fa->lowStart > DROP_SLACK / fa->lowFactor) {
        long long stale = std::min(first - fa->lowStart, (long long)fa->lowBuffer.size());
        fa->lowBuffer.erase(fa->lowBuffer.begin(), fa->lowBuffer.begin() + stale);
        fa->lowStart += stale;
    }
    int taps = (int)fa->taps.size(), middle = fa->tapsMiddle;
    std::vector<float> window((size_t)taps);
    const float *tap = fa->taps.data();
    for (long long d = fa->lowStart + (long long)fa->lowBuffer.size(); d < first + count; d++) {
        long long from = d * fa->lowFactor - middle, at = from - fa->bufferStart;
        const float *x = window.data();
        if (from >= 0 && at >= 0 && at + taps <= (long long)fa->buffer.size()) {
            x = fa->buffer.data() + at;
        } else {
            copySamples(fa, from, taps, window.data());
        }
        // NOTE: four running sums (the taps are padded to a multiple of 4), as for the loudness.
        float sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
        for (int n = 0; n < taps; n += 4) {
            sum0 += x[n] * tap[n];
            sum1 += x[n + 1] * tap[n + 1];
            sum2 += x[n + 2] * tap[n + 2];
            sum3 += x[n + 3] * tap[n + 3];
        }
        fa->lowBuffer.push_back(sum0 + sum1 + sum2 + sum3);
    }
}

// The spectrum, loudness and onset measure of the frame centred at sample c; returns the RMS.
static float measureFrame(FrameAnalyser *fa, long long c)
{
    Transform *main = &fa->main;
    float *input = fa->loudnessInput.data();
    int count = (int)fa->loudnessInput.size();
    copySamples(fa, c - count / 2, count, input);
    // NOTE: four running sums (the window is a power of two of at least 4), so that the additions
    // need not wait for each other.
    float sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0;
    for (int n = 0; n < count; n += 4) {
        sum0 += input[n] * input[n];
        sum1 += input[n + 1] * input[n + 1];
        sum2 += input[n + 2] * input[n + 2];
        sum3 += input[n + 3] * input[n + 3];
    }
    float squares = sum0 + sum1 + sum2 + sum3;
    std::copy(input + count / 2 - main->size / 2, input + count / 2 + main->size / 2, main->input.begin());
    transformRun(main);
    size_t at = fa->bandDb.size();
    fa->bandDb.resize(at + ANALYSIS_BAND_COUNT);
    measureBands(fa, main, 0, &fa->bandDb[at]);
    measureOnset(fa);
    fa->frame++;
    if ((fa->frame - 1) % LOW_STEP_FRAMES != 0) {
        return std::min(1.0f, sqrtf(squares / (float)count));
    }
    long long lowFirst = (c + fa->lowFactor / 2) / fa->lowFactor - fa->low.size / 2;
    decimateUntil(fa, lowFirst, fa->low.size);
    std::copy(fa->lowBuffer.begin() + (lowFirst - fa->lowStart), fa->lowBuffer.begin() + (lowFirst - fa->lowStart) + fa->low.size,
              fa->low.input.begin());
    transformRun(&fa->low);
    measureBands(fa, &fa->low, 1, &fa->bandDb[at]);
    return std::min(1.0f, sqrtf(squares / (float)count));
}

// Gives the low bands of the frames between those the low transform ran on the levels on the line
// between their neighbours (the last ones those of the last it ran on).
static void fillLowFrames(FrameAnalyser *fa, int frameCount)
{
    for (int frame = 0; frame < frameCount; frame++) {
        int offset = frame % LOW_STEP_FRAMES, before = frame - offset, after = before + LOW_STEP_FRAMES;
        if (offset == 0) {
            continue;
        }
        float weight = after < frameCount ? (float)offset / LOW_STEP_FRAMES : 0.0f;
        after = after < frameCount ? after : before;
        for (int band = 0; band < ANALYSIS_BAND_COUNT; band++) {
            if (fa->bandLow[(size_t)band]) {
                float from = fa->bandDb[(size_t)before * ANALYSIS_BAND_COUNT + (size_t)band];
                float to = fa->bandDb[(size_t)after * ANALYSIS_BAND_COUNT + (size_t)band];
                fa->bandDb[(size_t)frame * ANALYSIS_BAND_COUNT + (size_t)band] = from + (to - from) * weight;
            }
        }
    }
}

// Turns raw band levels into 0..1 under the file's loudest level, with an instant rise and a slow fall.
static void finishBands(FrameAnalyser *fa, MusicAnalysis *analysis)
{
    fillLowFrames(fa, analysis->frameCount);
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

// Returns the mean of the measure over frames [first, last] clipped to the file.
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

// Returns 1 when frame i holds the largest measure of its neighbourhood (the first of equal ones).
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

// Picks the onsets: peaks of the measure above a floor and well above their surroundings, placed
// between frames where the peak's neighbours say, and moved by the window's lead.
static void pickOnsets(const std::vector<float> &odf, double delaySeconds, MusicAnalysis *analysis)
{
    float largest = odf.empty() ? 0.0f : *std::max_element(odf.begin(), odf.end());
    double floor = std::max(ONSET_MIN_MEASURE, ONSET_MIN_FRACTION * largest);
    double end = analysis->frameCount * analysis->hopSeconds;
    int count = (int)odf.size();
    for (int i = 0; i < count; i++) {
        double value = odf[(size_t)i];
        if (value < floor || !isFluxPeak(odf, i) ||
            value <= ONSET_MEAN_FACTOR * meanFlux(odf, i - ONSET_MEAN_BEFORE, i + ONSET_MEAN_AFTER)) {
            continue;
        }
        double left = i > 0 ? odf[(size_t)i - 1] : value, right = i + 1 < count ? odf[(size_t)i + 1] : value;
        double curvature = left - 2 * value + right;
        double shift = curvature < 0 ? std::max(-0.5, std::min(0.5, 0.5 * (left - right) / curvature)) : 0.0;
        float time = (float)std::min(end, std::max(0.0, (i + shift) * analysis->hopSeconds + delaySeconds));
        if (analysis->onsets.empty() || time > analysis->onsets.back()) {
            analysis->onsets.push_back(time);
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
    long long reach = frameReach(&fa);
    for (long long frame = 0;; frame++) {
        long long c = frame * fa.hop;
        fillUntil(&fa, source, c + reach);
        if (fa.ended && c >= fa.bufferStart + (long long)fa.buffer.size()) {
            break;
        }
        if (frame >= maxFrames) {
            analysis->truncated = 1;
            break;
        }
        analysis->loudness.push_back(measureFrame(&fa, c));
        dropBefore(&fa, c + fa.hop - reach);
    }
    analysis->frameCount = (int)analysis->loudness.size();
    finishBands(&fa, analysis);
    double delaySeconds = ONSET_DELAY_WINDOWS * fa.main.size / sampleRate;
    pickOnsets(fa.odf, delaySeconds, analysis);
    analysisRhythmFind(fa.rhythmOdf, delaySeconds, analysis);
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
