/*
 * Builds WAV and sync track fixtures as byte strings in memory and reads files back in the same
 * form, so that a test can compare the two directly.
 */
#include "fileBytes.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "system/audio/wav.h"

std::string readFileBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void putWord(std::string *bytes, uint32_t word)
{
    for (int shift = 0; shift < 32; shift += 8) {
        // The cast keeps the low eight bits: 0x01020304 is appended as 04 03 02 01.
        bytes->push_back((char)(word >> shift));
    }
}

void putFloat(std::string *bytes, float value)
{
    uint32_t word;
    // Copies the bit pattern instead of converting the number: 1.0f becomes 0x3F800000.
    memcpy(&word, &value, sizeof(word));
    putWord(bytes, word);
}

std::string monoWavBytes(const std::vector<short> &samples, int rate)
{
    // The engine's own header writer goes through a scratch file (no memory streams everywhere).
    char header[WAV_HEADER_SIZE] = {};
    FILE *file = tmpfile();
    if (file) {
        WavFormat format = {WAV_FORMAT_PCM, 1, rate, 16, 2, 0, 0};
        wavWriteHeader(file, &format, samples.size() * 2);
        // A stream opened for update must be repositioned between writing and reading.
        rewind(file);
        size_t read = fread(header, 1, sizeof(header), file);
        fclose(file);
        (void)read;
    }
    return std::string(header, sizeof(header)) + std::string((const char *)samples.data(), samples.size() * 2);
}

std::string trackFileBytes(const std::vector<TrackFileKey> &keys)
{
    std::string bytes;
    putWord(&bytes, (uint32_t)keys.size());
    for (const TrackFileKey &key : keys) {
        putWord(&bytes, (uint32_t)key.row);
        putFloat(&bytes, key.value);
        // The type takes one byte, so a key is 9 bytes and a file of two keys is 4 + 18 = 22.
        bytes.push_back((char)key.type);
    }
    return bytes;
}
