// Files as bytes, for tests that write fixtures and compare what the engine wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Returns a whole file's bytes (empty when it cannot be read).
std::string readFileBytes(const std::string &path);
// Appends a 32-bit word, least significant byte first.
void putWord(std::string *bytes, uint32_t word);
// Appends a float's 32 bits, least significant byte first.
void putFloat(std::string *bytes, float value);
// One key of a sync track file: row, value and interpolation type.
struct TrackFileKey {
    int row;
    float value;
    int type;
};
// Returns a sync track file of the keys: a little-endian count, then row, value bits and type per key.
std::string trackFileBytes(const std::vector<TrackFileKey> &keys);
// Returns a mono 16-bit WAV file of the samples at the rate, header included.
std::string monoWavBytes(const std::vector<short> &samples, int rate);
