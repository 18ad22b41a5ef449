// Feeds arbitrary bytes to the WAV header reader: it must accept or refuse, never read outside
// the bytes, and an accepted header must describe samples the writer can write back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "system/audio/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A copy of exactly size bytes, so that a read past the end shows up under AddressSanitizer.
    std::vector<unsigned char> bytes(data, data + size);
    WavFormat format;
    const char *reason = nullptr;
    if (!wavParseHeader(bytes.data(), bytes.size(), &format, &reason)) {
        if (!reason) {
            __builtin_trap();
        }
        return 0;
    }
    if (format.blockAlign < 1 || format.dataOffset > size || format.dataBytes % (uint64_t)format.blockAlign != 0) {
        __builtin_trap();
    }
    FILE *sink = fopen("/dev/null", "wb");
    if (sink) {
        wavWriteHeader(sink, &format, format.dataBytes);
        fclose(sink);
    }
    return 0;
}
