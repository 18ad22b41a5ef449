// The music's tempo over time and its beats, found from the onset measure of its frames.
#pragma once

#include <vector>

#include "system/audio/analysisCompute.h"

// Finds the tempo at every frame and the beats from the onset measure (one value a frame, whose
// peaks come delaySeconds before the attacks), the onsets and the loudness already found.
void analysisRhythmFind(const std::vector<float> &odf, double delaySeconds, MusicAnalysis *analysis);
