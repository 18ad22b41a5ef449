// Feeds arbitrary bytes as a music file to the decoder and the analysis: the file is refused with a
// reason or analysed, and every value of an analysis stays in its range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../fuzzScratch.h"
#include "system/audio/analysisCompute.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string path = fuzzWriteFile("music", data, size);
    MusicAnalysis analysis = {};
    const char *reason = nullptr;
    // A reason can also come with an accepted file that was analysed only in part, so it is
    // required here on refusal alone.
    if (!analysisComputeFile(path.c_str(), &analysis, &reason)) {
        fuzzCheck(reason != nullptr && analysis.frameCount == 0, "a refused file gives a reason and no frames");
        return 0;
    }
    // Bands lie frame after frame in one flat array: 10 frames need 10 loudness values and 10 *
    // ANALYSIS_BAND_COUNT bands. Readers index both by frame without a further check.
    fuzzCheck(analysis.loudness.size() == (size_t)analysis.frameCount &&
                  analysis.bands.size() == (size_t)analysis.frameCount * ANALYSIS_BAND_COUNT,
              "one loudness and one spectrum per frame");
    for (float value : analysis.loudness) {
        // A NaN fails both comparisons, so it is caught here too.
        fuzzCheck(value >= 0 && value <= 1, "loudness in 0..1");
    }
    for (float value : analysis.bands) {
        fuzzCheck(value >= 0 && value <= 1, "bands in 0..1");
    }
    double end = analysis.frameCount * analysis.hopSeconds;
    for (size_t i = 0; i < analysis.onsets.size(); i++) {
        fuzzCheck(analysis.onsets[i] >= 0 && analysis.onsets[i] <= end, "onsets within the music");
        // Strictly rising, so a repeated time fails; the lookup of the last onset is a binary
        // search that needs this order.
        fuzzCheck(i == 0 || analysis.onsets[i] > analysis.onsets[i - 1], "onsets in order");
    }
    for (size_t i = 1; i < analysis.beats.size(); i++) {
        fuzzCheck(analysis.beats[i] > analysis.beats[i - 1], "beats in order");
    }
    fuzzCheck(analysis.tempos.size() == (size_t)analysis.frameCount, "one tempo per frame");
    for (float value : analysis.tempos) {
        // 0 stands for no tempo at that frame; otherwise a tenth of slack is allowed beyond either
        // limit, so a lower limit of 100 would admit 90.
        fuzzCheck(value == 0 || (value >= ANALYSIS_MIN_BPM * 0.9 && value <= ANALYSIS_MAX_BPM * 1.1), "tempos in the sought range");
    }
    fuzzCheck(analysis.tempo == 0 || (analysis.tempo > ANALYSIS_MIN_BPM * 0.9 && analysis.tempo < ANALYSIS_MAX_BPM * 1.1),
              "a tempo in the sought range, or none");
    return 0;
}
