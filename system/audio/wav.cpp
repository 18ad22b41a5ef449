/*
 * Reads the header of a RIFF WAVE file into a WavFormat, writes the 44-byte header of a new one,
 * and turns stored samples into numbers. wavParseHeader walks the chunks from byte 12, lets
 * parseFormat check the "fmt " body and stops at the "data" chunk, whose size it takes from the
 * header without comparing it with the bytes at hand. A format that passes has at least one
 * channel and a frame size of channels times whole sample bytes, and wavSampleValue divides by
 * these. Nothing is kept between calls.
 */
#include "system/audio/wav.h"

#include <cstring>

constexpr size_t CHUNK_HEADER_SIZE = 8;  // four-letter id and 32-bit size
constexpr size_t FMT_MIN_SIZE = 16;
constexpr size_t FMT_EXTENSIBLE_SIZE = 40;
constexpr size_t FMT_SUBFORMAT_OFFSET = 24;  // the sub-format GUID's first two bytes are the format tag
constexpr int MAX_SAMPLE_RATE = 1000000;

// Little-endian 16 and 32-bit values.
static unsigned read16(const unsigned char *bytes)
{
    return (unsigned)bytes[0] | (unsigned)bytes[1] << 8;
}

static uint32_t read32(const unsigned char *bytes)
{
    return (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24;
}

// Reads and checks the "fmt " chunk's body; 0 with a reason.
static int parseFormat(const unsigned char *body, size_t size, WavFormat *format, const char **reason)
{
    if (size < FMT_MIN_SIZE) {
        *reason = "its fmt chunk is shorter than 16 bytes";
        return 0;
    }
    format->formatTag = (int)read16(body);
    format->channels = (int)read16(body + 2);
    // Clearing the top bit keeps the int from going negative: 0xFFFFFFFF becomes 2147483647, which
    // the range check below refuses.
    format->sampleRate = (int)(read32(body + 4) & 0x7FFFFFFF);
    format->blockAlign = (int)read16(body + 12);
    format->bitsPerSample = (int)read16(body + 14);
    if (format->formatTag == WAV_FORMAT_EXTENSIBLE) {
        if (size < FMT_EXTENSIBLE_SIZE) {
            *reason = "its extensible fmt chunk is shorter than 40 bytes";
            return 0;
        }
        // An extensible file is judged by its sub-format from here on, so callers see only the PCM
        // or float tag.
        format->formatTag = (int)read16(body + FMT_SUBFORMAT_OFFSET);
    }
    if (format->formatTag != WAV_FORMAT_PCM && format->formatTag != WAV_FORMAT_FLOAT) {
        *reason = "its samples are compressed (only PCM and float samples are read)";
        return 0;
    }
    // Rounds up to whole bytes: 12 bits take 2 bytes, so a stereo frame must be 4. A 24-bit mono
    // file with 4-byte frames is refused, because 3 and 4 disagree.
    int bytesPerSample = (format->bitsPerSample + 7) / 8;
    if (format->channels < 1 || format->channels > WAV_MAX_CHANNELS || format->sampleRate < 1 ||
        format->sampleRate > MAX_SAMPLE_RATE || bytesPerSample < 1 || bytesPerSample > 8 ||
        format->blockAlign != bytesPerSample * format->channels) {
        *reason = "its channels, rate, sample size or frame size are out of range or disagree";
        return 0;
    }
    return 1;
}

int wavParseHeader(const unsigned char *bytes, size_t size, WavFormat *format, const char **reason)
{
    *format = {};
    if (size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) {
        *reason = "it does not start with RIFF....WAVE";
        return 0;
    }
    int formatSeen = 0;
    size_t offset = 12;
    // offset never passes size, as it starts at 12 of at least 12 bytes and moves only to a
    // checked next, so the unsigned subtraction cannot wrap.
    while (size - offset >= CHUNK_HEADER_SIZE) {
        const unsigned char *chunk = bytes + offset;
        uint64_t chunkSize = read32(chunk + 4);
        size_t body = offset + CHUNK_HEADER_SIZE;
        if (memcmp(chunk, "data", 4) == 0) {
            if (!formatSeen) {
                *reason = "its data chunk comes before its fmt chunk";
                return 0;
            }
            format->dataOffset = body;
            // Drops a partial last frame: 1003 bytes of 4-byte frames count as 1000. formatSeen
            // ensures that blockAlign is not zero here.
            format->dataBytes = chunkSize - chunkSize % (uint64_t)format->blockAlign;
            return 1;
        }
        if (memcmp(chunk, "fmt ", 4) == 0) {
            // Unlike the samples, the fmt body is read from this buffer, so it must lie wholly
            // inside it.
            if (chunkSize > size - body) {
                *reason = "its fmt chunk is cut short";
                return 0;
            }
            if (!parseFormat(bytes + body, (size_t)chunkSize, format, reason)) {
                return 0;
            }
            formatSeen = 1;
        }
        // The sum is 64-bit, so a chunk size near 4 GB cannot wrap it. A 5-byte body at offset 20
        // puts the next chunk at 26.
        uint64_t next = (uint64_t)body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
        if (next > size) {
            break;
        }
        offset = (size_t)next;
    }
    *reason = "no data chunk begins within its first megabyte";
    return 0;
}

// Writes little-endian 16 and 32-bit values.
static void put16(unsigned char *out, unsigned value)
{
    out[0] = (unsigned char)value;
    out[1] = (unsigned char)(value >> 8);
}

static void put32(unsigned char *out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out + 2, value >> 16);
}

int wavFormatHeader(unsigned char header[WAV_HEADER_SIZE], const WavFormat *format, uint64_t dataBytes)
{
    if (dataBytes > WAV_MAX_DATA_BYTES) {
        return 0;
    }
    memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 1000 bytes of samples give 1036. The limit
    // checked above keeps the sum within 32 bits.
    put32(header + 4, (uint32_t)(dataBytes + WAV_HEADER_SIZE - 8));
    memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, (unsigned)format->formatTag);
    put16(header + 22, (unsigned)format->channels);
    put32(header + 24, (uint32_t)format->sampleRate);
    put32(header + 28, (uint32_t)format->sampleRate * (uint32_t)format->blockAlign);
    put16(header + 32, (unsigned)format->blockAlign);
    put16(header + 34, (unsigned)format->bitsPerSample);
    memcpy(header + 36, "data", 4);
    put32(header + 40, (uint32_t)dataBytes);
    return 1;
}

int wavWriteHeader(FILE *file, const WavFormat *format, uint64_t dataBytes)
{
    unsigned char header[WAV_HEADER_SIZE];
    return wavFormatHeader(header, format, dataBytes) && fwrite(header, 1, sizeof(header), file) == sizeof(header);
}

unsigned char wavSilenceByte(const WavFormat *format)
{
    return format->formatTag == WAV_FORMAT_PCM && format->bitsPerSample <= 8 ? 128 : 0;
}

double wavSampleValue(const unsigned char *bytes, const WavFormat *format)
{
    // The stored size comes from the frame, not from bitsPerSample: a 12-bit sample still occupies
    // 2 bytes. A float of neither 4 nor 8 bytes reads as 0.
    int size = format->blockAlign / format->channels;
    double value = 0;
    if (format->formatTag == WAV_FORMAT_FLOAT) {
        if (size == 4) {
            float single;
            memcpy(&single, bytes, 4);
            value = single;
        } else if (size == 8) {
            memcpy(&value, bytes, 8);
        }
    } else if (size == 1) {
        value = (bytes[0] - 128) / 128.0;  // 8-bit samples are unsigned
    } else {
        // Integer samples of 2 to 8 bytes: the top 4 bytes carry all the precision a float keeps.
        uint32_t top = 0;
        int taken = size < 4 ? size : 4;
        for (int i = 0; i < taken; i++) {
            // Aligns the sample to the top of 32 bits, so the sign bit lands in bit 31 for each
            // size. The 16-bit value 0x4000 becomes 0x40000000, which divides to 0.5; of an 8-byte
            // sample, bytes 4 to 7 are used.
            top |= (uint32_t)bytes[size - taken + i] << (8 * (4 - taken + i));
        }
        value = (int32_t)top / 2147483648.0;
    }
    // NaN and out-of-range values of hostile files are tamed.
    return !(value == value) ? 0 : (value < -1 ? -1 : (value > 1 ? 1 : value));
}
