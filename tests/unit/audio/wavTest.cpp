/*
 * Builds small WAV files in memory and checks what wavParseHeader makes of them. The byte helpers
 * nest: le16 and le32 feed fmtBody, chunk wraps such a body with an id and a size, and riff puts
 * the chunks behind the file header. A table of these files goes through the parser, to be
 * accepted with exact offsets and format or refused with a fitting reason. A second test sends a
 * header through wavWriteHeader and a temporary file and parses it back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "system/audio/wav.h"

namespace {

std::string le16(unsigned v)
{
    // The casts keep the low 8 bits, so 0xFFFE becomes FE FF, low byte first. The string holds two
    // bytes even when one of them is zero.
    return {(char)v, (char)(v >> 8)};
}

std::string le32(uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A fmt chunk body of 16 bytes.
std::string fmtBody(unsigned tag, unsigned channels, uint32_t rate, unsigned bits, unsigned blockAlign)
{
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(bits);
}

std::string chunk(const std::string &id, const std::string &body)
{
    // The size field leaves out the pad byte: "abc" is stored with size 3 but takes 8 + 4 = 12
    // bytes in the file, which moves the samples of the "list first" case from offset 44 to 56.
    return id + le32((uint32_t)body.size()) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string riff(const std::string &chunks)
{
    return "RIFF" + le32((uint32_t)(chunks.size() + 4)) + "WAVE" + chunks;
}

TEST(Wav, HeadersAreReadOrRefusedWithAReason)
{
    std::string pcm = chunk("fmt ", fmtBody(1, 2, 44100, 16, 4));
    // The body is 16 + 2 + 2 + 4 + 2 + 14 = 40 bytes, so the samples start at 12 + 48 + 8 = 68.
    // The tag 0xFFFE defers to the le16(1) further on, which says PCM.
    std::string extensible = chunk("fmt ", fmtBody(0xFFFE, 1, 48000, 24, 3) + le16(22) + le16(24) + le32(4) +
                                               le16(1) + std::string(14, 'x'));
    struct Case {
        const char *name;
        std::string bytes;
        int accepted;
        std::string reason;  // a word the refusal must contain
        // Left at zero in the refused cases, where they are not compared.
        uint64_t dataOffset = 0, dataBytes = 0;
        int channels = 0, rate = 0, bits = 0;
    } cases[] = {
        {"pcm", riff(pcm + chunk("data", std::string(8, 'a'))), 1, "", 44, 8, 2, 44100, 16},
        {"list first", riff(chunk("LIST", "abc") + pcm + chunk("data", std::string(8, 'a'))), 1, "", 56, 8, 2,
         44100, 16},
        {"extensible", riff(extensible + chunk("data", std::string(6, 'a'))), 1, "", 68, 6, 1, 48000, 24},
        {"part frame", riff(pcm + chunk("data", std::string(7, 'a'))), 1, "", 44, 4, 2, 44100, 16},
        {"compressed", riff(chunk("fmt ", fmtBody(2, 2, 44100, 4, 2048)) + chunk("data", "")), 0, "compressed"},
        {"no riff", "RIFX" + riff(pcm).substr(4), 0, "RIFF"},
        {"data first", riff(chunk("data", "aaaa") + pcm), 0, "before"},
        {"short fmt", riff(chunk("fmt ", "abcd") + chunk("data", "")), 0, "shorter"},
        {"cut fmt", riff(pcm).substr(0, 30), 0, "cut"},
        {"no data", riff(pcm), 0, "no data"},
        {"zero channels", riff(chunk("fmt ", fmtBody(1, 0, 44100, 16, 0)) + chunk("data", "")), 0, "range"},
        {"align mismatch", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16, 3)) + chunk("data", "")), 0, "disagree"},
        {"huge chunk", riff(chunk("JUNK", "") .substr(0, 4) + le32(0xFFFFFFF0u) + pcm), 0, "no data"},
        {"empty", "", 0, "RIFF"},
    };
    for (const Case &c : cases) {
        WavFormat format;
        const char *reason = nullptr;
        int accepted = wavParseHeader((const unsigned char *)c.bytes.data(), c.bytes.size(), &format, &reason);
        EXPECT_EQ(accepted, c.accepted) << c.name << ": " << (reason ? reason : "");
        if (accepted) {
            EXPECT_EQ(format.dataOffset, c.dataOffset) << c.name;
            EXPECT_EQ(format.dataBytes, c.dataBytes) << c.name;
            EXPECT_EQ(format.channels, c.channels) << c.name;
            EXPECT_EQ(format.sampleRate, c.rate) << c.name;
            EXPECT_EQ(format.bitsPerSample, c.bits) << c.name;
        } else {
            // Ends the test before a null reason can reach the std::string constructor below.
            ASSERT_NE(reason, nullptr) << c.name;
            EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << c.name << ": " << reason;
        }
    }
}

TEST(Wav, WrittenHeaderReadsBack)
{
    WavFormat format = {WAV_FORMAT_PCM, 1, 22050, 8, 1, 0, 0};
    EXPECT_EQ(wavSilenceByte(&format), 128);
    FILE *file = tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(wavWriteHeader(file, &format, 5), 1);
    EXPECT_EQ(wavWriteHeader(file, &format, WAV_MAX_DATA_BYTES + 1), 0);
    std::vector<unsigned char> bytes(WAV_HEADER_SIZE);
    rewind(file);
    ASSERT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    WavFormat back;
    const char *reason = nullptr;
    ASSERT_EQ(wavParseHeader(bytes.data(), bytes.size(), &back, &reason), 1) << reason;
    EXPECT_EQ(back.dataOffset, 44u);
    // The parser was given the 44 header bytes and no samples, so this is the size field as
    // written, not a count of the bytes present.
    EXPECT_EQ(back.dataBytes, 5u);
    EXPECT_EQ(back.sampleRate, 22050);
    EXPECT_EQ(back.bitsPerSample, 8);
}

}  // namespace
