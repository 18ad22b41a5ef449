#include "system/audio/wavStream.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "system/audio/musicDecode.h"
#include "system/audio/wav.h"
#include "system/io/fileSystem.h"

constexpr int OUT_SAMPLE_BYTES = 2;  // the mixer reads signed 16-bit little-endian samples

// One open stream: what the file holds and where the mixer reads.
struct WavStream {
    std::string path;
    FileStamp stamp;                   // of the file when opened: another stamp reads as silence
    WavFormat format;                  // of the file's samples
    uint64_t frames;                   // sample frames played
    int channels;                      // of the samples handed over: 1, or 2 (mixed down from more)
    unsigned char header[WAV_HEADER_SIZE];
    uint64_t size;                     // bytes of the stream: header and samples
    uint64_t position;                 // the next byte the mixer reads
    std::vector<unsigned char> source;  // one block of the file's frames
    std::vector<unsigned char> out;     // the same block converted
};

// Returns the stream record behind the mixer's handle.
static WavStream *streamOf(SDL_RWops *context)
{
    return (WavStream *)context->hidden.unknown.data1;
}

// Writes one sample in -1..1 as 16-bit little-endian.
static void putSample(unsigned char *out, double value)
{
    long scaled = lround(value * 32768);
    scaled = scaled < -32768 ? -32768 : (scaled > 32767 ? 32767 : scaled);
    out[0] = (unsigned char)(scaled & 0xFF);
    out[1] = (unsigned char)((scaled >> 8) & 0xFF);
}

// Converts count frames of the block read into 16-bit frames: more than two channels mix down, the
// even-numbered ones to the left and the odd-numbered ones to the right.
static void convertBlock(WavStream *stream, size_t count)
{
    const WavFormat *format = &stream->format;
    int sampleBytes = format->blockAlign / format->channels;
    for (size_t frame = 0; frame < count; frame++) {
        const unsigned char *in = &stream->source[frame * (size_t)format->blockAlign];
        double sums[2] = {0, 0};
        int counts[2] = {0, 0};
        for (int channel = 0; channel < format->channels; channel++) {
            int side = stream->channels == 1 ? 0 : channel & 1;
            sums[side] += wavSampleValue(in + channel * sampleBytes, format);
            counts[side]++;
        }
        for (int side = 0; side < stream->channels; side++) {
            putSample(&stream->out[(frame * (size_t)stream->channels + (size_t)side) * OUT_SAMPLE_BYTES],
                      sums[side] / counts[side]);
        }
    }
}

// Returns 1 when the file is still the one the stream opened.
static int sameFile(const WavStream *stream)
{
    FileStamp now;
    return fileStampRead(stream->path.c_str(), &now) && now.seconds == stream->stamp.seconds &&
           now.nanoseconds == stream->stamp.nanoseconds && now.size == stream->stamp.size &&
           now.identity == stream->stamp.identity;
}

// Fills bytes of samples from byte offset at of the samples; what the file no longer holds is silence.
static void readSamples(WavStream *stream, unsigned char *to, uint64_t at, size_t bytes)
{
    memset(to, 0, bytes);
    const char *refusal = nullptr;
    FILE *file = sameFile(stream) ? fileOpenRegular(stream->path.c_str(), &refusal) : nullptr;
    if (!file) {
        return;
    }
    size_t outFrame = (size_t)stream->channels * OUT_SAMPLE_BYTES;
    size_t inFrame = (size_t)stream->format.blockAlign;
    uint64_t frame = at / outFrame;
    size_t skip = (size_t)(at % outFrame);
    uint64_t seekTo = stream->format.dataOffset + frame * inFrame;
    int positioned = fseeko(file, (off_t)seekTo, SEEK_SET) == 0;
    while (positioned && bytes > 0 && frame < stream->frames) {
        uint64_t left = stream->frames - frame;
        size_t want = left < WAV_STREAM_BLOCK_FRAMES ? (size_t)left : WAV_STREAM_BLOCK_FRAMES;
        size_t got = fread(stream->source.data(), inFrame, want, file);
        if (got == 0) {
            break;  // the file is shorter than when it was opened: the rest stays silent
        }
        convertBlock(stream, got);
        size_t available = got * outFrame - skip;
        size_t take = available < bytes ? available : bytes;
        memcpy(to, stream->out.data() + skip, take);
        to += take;
        bytes -= take;
        skip = 0;
        frame += got;
    }
    fclose(file);
}

// The mixer's read: the header, then the converted samples; the number of whole objects read.
static int SDLCALL streamRead(SDL_RWops *context, void *buffer, int size, int count)
{
    WavStream *stream = streamOf(context);
    if (size <= 0 || count <= 0 || stream->position >= stream->size) {
        return 0;
    }
    uint64_t left = stream->size - stream->position;
    uint64_t wanted = (uint64_t)size * (uint64_t)count;
    uint64_t bytes = wanted < left ? wanted : left - left % (uint64_t)size;
    unsigned char *to = (unsigned char *)buffer;
    uint64_t end = stream->position + bytes;
    while (stream->position < WAV_HEADER_SIZE && stream->position < end) {
        *to++ = stream->header[stream->position++];
    }
    if (stream->position < end) {
        readSamples(stream, to, stream->position - WAV_HEADER_SIZE, (size_t)(end - stream->position));
        stream->position = end;
    }
    return (int)(bytes / (uint64_t)size);
}

// The mixer's seek within the stream; the new position, or -1 for one outside it.
static int SDLCALL streamSeek(SDL_RWops *context, int offset, int whence)
{
    WavStream *stream = streamOf(context);
    int64_t base = whence == RW_SEEK_SET ? 0 : (whence == RW_SEEK_CUR ? (int64_t)stream->position : (int64_t)stream->size);
    int64_t target = base + offset;
    if (target < 0 || target > (int64_t)stream->size) {
        SDL_SetError("seek outside the music stream");
        return -1;
    }
    stream->position = (uint64_t)target;
    return (int)target;
}

// The stream is read only.
static int SDLCALL streamWrite(SDL_RWops *, const void *, int, int)
{
    SDL_SetError("the music stream is read only");
    return -1;
}

// Releases the stream when the mixer frees the music.
static int SDLCALL streamClose(SDL_RWops *context)
{
    delete streamOf(context);
    SDL_FreeRW(context);
    return 0;
}

// Reads and checks the file's header into a new stream; null with a reason.
static WavStream *streamCreate(const char *path, const char **reason)
{
    WavStream *stream = new WavStream();
    stream->path = path;
    const char *problem = nullptr;
    FILE *file = fileStampRead(path, &stream->stamp) ? fileOpenRegular(path, &problem) : nullptr;
    std::vector<unsigned char> head(WAV_HEADER_READ_LIMIT);
    size_t got = file ? fread(head.data(), 1, head.size(), file) : 0;
    if (file) {
        fclose(file);
    }
    problem = problem ? problem : (!file ? "it cannot be read" : nullptr);
    if (!problem && wavParseHeader(head.data(), got, &stream->format, reason)) {
        const WavFormat *format = &stream->format;
        uint64_t held = (uint64_t)stream->stamp.size > format->dataOffset ? stream->stamp.size - format->dataOffset : 0;
        uint64_t bytes = format->dataBytes < held ? format->dataBytes : held;
        stream->frames = bytes / (uint64_t)format->blockAlign;
        if (format->sampleRate < MUSIC_DECODE_MIN_RATE || format->sampleRate > MUSIC_DECODE_MAX_RATE) {
            problem = "its sample rate is outside 4000 to 384000 frames a second";
        } else if (stream->frames == 0) {
            problem = "its data chunk holds no samples";
        }
    } else if (!problem) {
        problem = *reason;
    }
    if (problem) {
        *reason = problem;
        delete stream;
        return nullptr;
    }
    return stream;
}

SDL_RWops *wavStreamOpen(const char *path, const char **reason)
{
    WavStream *stream = streamCreate(path, reason);
    if (!stream) {
        return nullptr;
    }
    stream->channels = stream->format.channels == 1 ? 1 : 2;
    WavFormat out = {WAV_FORMAT_PCM, stream->channels, stream->format.sampleRate, 8 * OUT_SAMPLE_BYTES,
                     stream->channels * OUT_SAMPLE_BYTES, WAV_HEADER_SIZE, 0};
    uint64_t dataBytes = stream->frames * (uint64_t)out.blockAlign;
    // NOTE: the mixer seeks with int offsets: a longer stream than it can address is refused.
    SDL_RWops *context = dataBytes + WAV_HEADER_SIZE <= 0x7FFFFFFF ? SDL_AllocRW() : nullptr;
    if (!context || !wavFormatHeader(stream->header, &out, dataBytes)) {
        *reason = "its samples are more than the mixer can address";
        if (context) {
            SDL_FreeRW(context);
        }
        delete stream;
        return nullptr;
    }
    stream->size = WAV_HEADER_SIZE + dataBytes;
    stream->source.resize((size_t)WAV_STREAM_BLOCK_FRAMES * (size_t)stream->format.blockAlign);
    stream->out.resize((size_t)WAV_STREAM_BLOCK_FRAMES * (size_t)out.blockAlign);
    context->seek = streamSeek;
    context->read = streamRead;
    context->write = streamWrite;
    context->close = streamClose;
    context->hidden.unknown.data1 = stream;
    return context;
}
