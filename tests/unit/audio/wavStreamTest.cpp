// The stream a WAV song is handed to the mixer as: a header the engine's reader accepts, then the
// file's samples as 16-bit frames, whatever the file's sample format, channel count or lies.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "system/audio/wav.h"
#include "system/audio/wavStream.h"

namespace fs = std::filesystem;

namespace {

std::string le16(unsigned v)
{
    return {(char)v, (char)(v >> 8)};
}

std::string le32(uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A WAV file with a 16-byte fmt chunk whose fields are given as they are, lies included.
std::string wavFile(unsigned tag, unsigned channels, uint32_t rate, unsigned bits, unsigned blockAlign,
                    uint32_t dataSize, const std::string &samples)
{
    std::string fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * blockAlign) + le16(blockAlign) + le16(bits);
    return "RIFF" + le32((uint32_t)(36 + samples.size())) + "WAVEfmt " + le32(16) + fmt + "data" + le32(dataSize) +
           samples;
}

// Little-endian bytes of an integer of some bytes.
std::string bytesOf(int64_t value, int count)
{
    std::string text;
    for (int i = 0; i < count; i++) {
        text += (char)(value >> (8 * i));
    }
    return text;
}

// Little-endian bytes of a float.
std::string floatBytes(float value)
{
    char bytes[4];
    memcpy(bytes, &value, 4);
    return std::string(bytes, 4);
}

// A temporary file's path, named after the running test.
std::string testFile(const std::string &contents)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string path = (fs::temp_directory_path() / (std::string("wavstream-") + test->name() + ".wav")).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    return path;
}

// Reads a whole stream in odd-sized pieces, as the mixer's reads need not fall on frames.
std::string readAll(SDL_RWops *stream)
{
    std::string all;
    char piece[37];
    int got;
    while ((got = SDL_RWread(stream, piece, 1, sizeof(piece))) > 0) {
        all.append(piece, (size_t)got);
    }
    return all;
}

// The 16-bit samples after the stream's header, which the engine's reader must accept.
std::vector<int> streamSamples(const std::string &bytes, WavFormat *format)
{
    const char *reason = nullptr;
    EXPECT_EQ(wavParseHeader((const unsigned char *)bytes.data(), bytes.size(), format, &reason), 1) << reason;
    std::vector<int> samples;
    for (size_t at = format->dataOffset; at + 1 < bytes.size(); at += 2) {
        samples.push_back((int16_t)((unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8));
    }
    EXPECT_EQ(samples.size() * 2, format->dataBytes);
    return samples;
}

TEST(WavStream, SamplesOfEveryFormatArriveAs16Bit)
{
    struct Case {
        const char *name;
        std::string file;
        int channels;               // of the stream
        std::vector<int> samples;   // of the stream, interleaved
    } cases[] = {
        {"16-bit mono as it is", wavFile(1, 1, 8000, 16, 2, 6, bytesOf(1, 2) + bytesOf(-2, 2) + bytesOf(32767, 2)), 1,
         {1, -2, 32767}},
        {"8-bit stereo", wavFile(1, 2, 8000, 8, 2, 4, std::string("\x80\x00\xff\xc0", 4)), 2, {0, -32768, 32512, 16384}},
        {"24-bit mono", wavFile(1, 1, 8000, 24, 3, 6, bytesOf(0x123456, 3) + bytesOf(-0x400000, 3)), 1,
         {0x1234, -0x4000}},
        {"float mono, tamed", wavFile(3, 1, 8000, 32, 4, 12, floatBytes(0.5f) + floatBytes(NAN) + floatBytes(7.0f)), 1,
         {16384, 0, 32767}},
        {"four channels mix down to two",
         wavFile(1, 4, 8000, 16, 8, 8, bytesOf(1000, 2) + bytesOf(2000, 2) + bytesOf(3000, 2) + bytesOf(-2000, 2)), 2,
         {2000, 0}},
        {"data size larger than the file", wavFile(1, 1, 8000, 16, 2, 0xFFFFFFFF, bytesOf(5, 2) + bytesOf(6, 2)), 1,
         {5, 6}},
        {"a part frame at the end", wavFile(1, 2, 8000, 16, 4, 7, bytesOf(5, 2) + bytesOf(6, 2) + "abc"), 2, {5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const char *reason = nullptr;
        SDL_RWops *stream = wavStreamOpen(testFile(c.file).c_str(), &reason);
        ASSERT_NE(stream, nullptr) << reason;
        WavFormat format;
        std::vector<int> samples = streamSamples(readAll(stream), &format);
        EXPECT_EQ(format.formatTag, WAV_FORMAT_PCM);
        EXPECT_EQ(format.bitsPerSample, 16);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.sampleRate, 8000);
        EXPECT_EQ(samples, c.samples);
        EXPECT_EQ(SDL_RWseek(stream, WAV_HEADER_SIZE + 2, RW_SEEK_SET), WAV_HEADER_SIZE + 2);
        std::string rest = readAll(stream);
        EXPECT_EQ(rest.size(), format.dataBytes - 2) << "a seek lands mid-stream";
        EXPECT_EQ(SDL_RWseek(stream, -1, RW_SEEK_SET), -1);
        SDL_RWclose(stream);
    }
}

// The headers that lie in ways the mixer's own reader does not survive never make a stream.
TEST(WavStream, LyingHeadersAreRefusedWithAReason)
{
    std::string samples = bytesOf(1, 2) + bytesOf(2, 2);
    struct Case {
        const char *name;
        std::string file;
        const char *reason;  // part of the refusal
    } cases[] = {
        {"block align 0", wavFile(1, 2, 44100, 16, 0, 4, samples), "disagree"},
        {"block align 3", wavFile(1, 2, 44100, 16, 3, 4, samples), "disagree"},
        {"rate 2^31-1", wavFile(1, 2, 0x7FFFFFFF, 16, 4, 4, samples), "disagree"},
        {"rate 100", wavFile(1, 2, 100, 16, 4, 4, samples), "sample rate"},
        {"no samples", wavFile(1, 2, 44100, 16, 4, 0xFFFFFFFF, ""), "no samples"},
        {"not a wave", "RIFF....AVI LIST", "RIFF....WAVE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const char *reason = nullptr;
        EXPECT_EQ(wavStreamOpen(testFile(c.file).c_str(), &reason), nullptr);
        ASSERT_NE(reason, nullptr);
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
    }
    const char *reason = nullptr;
    EXPECT_EQ(wavStreamOpen(fs::temp_directory_path().string().c_str(), &reason), nullptr);
    EXPECT_STREQ(reason, "it is a directory, not a regular file");
}

// A file saved over the song while it plays is never read as the old song's samples: the rest of the
// stream is silence until the song reloads.
TEST(WavStream, AFileSavedOverReadsAsSilence)
{
    std::string loud = bytesOf(12345, 2);
    std::string samples;
    for (int i = 0; i < 100; i++) {
        samples += loud;
    }
    std::string path = testFile(wavFile(1, 1, 8000, 16, 2, 200, samples));
    const char *reason = nullptr;
    SDL_RWops *stream = wavStreamOpen(path.c_str(), &reason);
    ASSERT_NE(stream, nullptr) << reason;
    char first[WAV_HEADER_SIZE + 20];
    ASSERT_EQ(SDL_RWread(stream, first, 1, sizeof(first)), (int)sizeof(first));
    EXPECT_EQ(std::string(first + WAV_HEADER_SIZE, 2), loud);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << wavFile(1, 1, 8000, 16, 2, 8, bytesOf(-7, 8));
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(3));
    std::string rest = readAll(stream);
    EXPECT_EQ(rest, std::string(200 - 20, '\0')) << "the stream keeps its length, in silence";
    SDL_RWclose(stream);
    remove(path.c_str());
}

}  // namespace
