// RIFF WAVE files of uncompressed samples: reading the header of one and writing a new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t WAV_HEADER_READ_LIMIT = 1 << 20;  // bytes of a file's start in which the "data" chunk must begin
constexpr int WAV_HEADER_SIZE = 44;                // bytes of the header wavWriteHeader writes
constexpr int WAV_FORMAT_PCM = 1;                  // integer samples
constexpr int WAV_FORMAT_FLOAT = 3;                // IEEE float samples
constexpr int WAV_FORMAT_EXTENSIBLE = 0xFFFE;      // the format tag sits in a sub-format
constexpr int WAV_MAX_CHANNELS = 32;
constexpr uint64_t WAV_MAX_DATA_BYTES = 0xFFFFFFFFu - WAV_HEADER_SIZE;  // what a RIFF size can count

struct WavFormat {
    int formatTag;       // WAV_FORMAT_PCM or WAV_FORMAT_FLOAT (an extensible file's sub-format)
    int channels;
    int sampleRate;      // sample frames per second
    int bitsPerSample;
    int blockAlign;      // bytes of one sample frame (all channels)
    uint64_t dataOffset;  // byte offset of the first sample in the file
    uint64_t dataBytes;   // bytes of samples the header announces
};

// Reads a WAVE header from the first size bytes of a file; 1 with the format, 0 with a reason for the log.
int wavParseHeader(const unsigned char *bytes, size_t size, WavFormat *format, const char **reason);
// Fills a 44-byte header for dataBytes of samples in that format; 1, or 0 when RIFF cannot count them.
int wavFormatHeader(unsigned char header[WAV_HEADER_SIZE], const WavFormat *format, uint64_t dataBytes);
// Writes a 44-byte header for dataBytes of samples in that format; 1, or 0 on a write error.
int wavWriteHeader(FILE *file, const WavFormat *format, uint64_t dataBytes);
// Returns the byte value of silence in that format (128 for 8-bit samples, else 0).
unsigned char wavSilenceByte(const WavFormat *format);
// Returns one sample of the format at bytes in -1..1 (NaN and out-of-range floats tamed).
double wavSampleValue(const unsigned char *bytes, const WavFormat *format);
