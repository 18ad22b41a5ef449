// Offline decoding of the music of a demo time range into a WAV file, sample for sample:
// OGG Vorbis through libvorbisfile, WAV samples copied as they are.
#pragma once

#include <cstdint>

// Writes target as a WAV of the source's samples from startSeconds on, durationSeconds long (silence
// past the music's end); through a temporary file and a rename. 1, or 0 after a log line.
int musicExportRange(const char *source, const char *target, double startSeconds, double durationSeconds);
// The same from startSeconds to endSeconds: the samples from the start's sample frame up to the
// end's, so that consecutive spans join into the span of the whole, sample for sample.
int musicExportSpan(const char *source, const char *target, double startSeconds, double endSeconds);
// Returns the sample frame of a time at a rate: the nearest whole frame.
int64_t musicSampleFrame(double seconds, int sampleRate);
