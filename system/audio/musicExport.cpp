#include "system/audio/musicExport.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "system/audio/musicDecode.h"
#include "system/audio/wav.h"
#include "system/debug/debug.h"
#include "system/io/fileSystem.h"

constexpr size_t EXPORT_BUFFER_BYTES = 1 << 16;  // bytes decoded or copied per step
constexpr int OGG_SAMPLE_BYTES = 2;              // Vorbis decodes to 16-bit signed little-endian

// Where the samples come from: one of the two readers, with what it needs.
struct MusicSource {
    WavFormat format;
    FILE *wav;            // WAV source, or null
    OggVorbis_File ogg;   // OGG source when wav is null
    int oggLink;          // the logical stream whose rate and channels are written
};

// Writes count sample frames of silence; 1, or 0 on a write error.
static int writeSilence(FILE *out, const WavFormat *format, int64_t count)
{
    std::vector<unsigned char> silence(EXPORT_BUFFER_BYTES, wavSilenceByte(format));
    int64_t framesPerBuffer = (int64_t)(EXPORT_BUFFER_BYTES / (size_t)format->blockAlign);
    while (count > 0) {
        int64_t frames = count < framesPerBuffer ? count : framesPerBuffer;
        size_t bytes = (size_t)frames * (size_t)format->blockAlign;
        if (fwrite(silence.data(), 1, bytes, out) != bytes) {
            return 0;
        }
        count -= frames;
    }
    return 1;
}

// Decodes Vorbis samples, drops the first skip frames, writes up to count frames; the frames written, or -1.
static int64_t copyOggFrames(MusicSource *source, FILE *out, int64_t skip, int64_t count, const char *name)
{
    std::vector<char> buffer(EXPORT_BUFFER_BYTES);
    int64_t written = 0;
    size_t frameBytes = (size_t)source->format.blockAlign;
    while (written < count) {
        int link = 0;
        long bytes = ov_read(&source->ogg, buffer.data(), (int)buffer.size(), 0, OGG_SAMPLE_BYTES, 1, &link);
        if (bytes == OV_HOLE) {
            continue;  // a gap in the stream; the decoder goes on after it
        }
        if (bytes <= 0) {
            if (bytes < 0) {
                debugLog(LOG_ERROR, "Music '%s' stopped decoding (libvorbisfile error %ld)", name, bytes);
                return -1;
            }
            break;
        }
        vorbis_info *info = ov_info(&source->ogg, link);
        if (link != source->oggLink &&
            (!info || info->channels != source->format.channels || info->rate != source->format.sampleRate)) {
            debugLog(LOG_ERROR, "Music '%s' changes its rate or channels in a chained stream; the rest is silence",
                     name);
            break;
        }
        int64_t frames = (int64_t)((size_t)bytes / frameBytes);
        int64_t dropped = skip < frames ? skip : frames;
        skip -= dropped;
        int64_t kept = frames - dropped;
        kept = kept < count - written ? kept : count - written;
        size_t keptBytes = (size_t)kept * frameBytes;
        if (kept > 0 && fwrite(buffer.data() + (size_t)dropped * frameBytes, 1, keptBytes, out) != keptBytes) {
            return -1;
        }
        written += kept;
    }
    return written;
}

// Copies up to count WAV frames from frame first on; the frames written, or -1.
static int64_t copyWavFrames(MusicSource *source, FILE *out, int64_t first, int64_t count)
{
    const WavFormat *format = &source->format;
    int64_t available = (int64_t)(format->dataBytes / (uint64_t)format->blockAlign) - first;
    if (available <= 0) {
        return 0;
    }
    count = count < available ? count : available;
    if (fseeko(source->wav, (off_t)(format->dataOffset + (uint64_t)first * (uint64_t)format->blockAlign),
               SEEK_SET) != 0) {
        return -1;
    }
    std::vector<unsigned char> buffer(EXPORT_BUFFER_BYTES - EXPORT_BUFFER_BYTES % (size_t)format->blockAlign);
    int64_t written = 0;
    while (written < count) {
        size_t want = (size_t)(count - written) * (size_t)format->blockAlign;
        want = want < buffer.size() ? want : buffer.size();
        size_t got = fread(buffer.data(), 1, want, source->wav);
        got -= got % (size_t)format->blockAlign;
        if (got == 0 || fwrite(buffer.data(), 1, got, out) != got) {
            break;  // a file shorter than its header says ends here; the rest is silence
        }
        written += (int64_t)(got / (size_t)format->blockAlign);
    }
    return written;
}

// Opens a WAV source and reads its header; 1, or 0 after a log line.
static int openWav(MusicSource *source, const char *name)
{
    const char *refusal = nullptr;
    source->wav = fileOpenRegular(name, &refusal);
    std::vector<unsigned char> header(WAV_HEADER_READ_LIMIT);
    size_t size = source->wav ? fread(header.data(), 1, header.size(), source->wav) : 0;
    const char *reason = refusal ? refusal : "it cannot be read";
    if (!source->wav || !wavParseHeader(header.data(), size, &source->format, &reason)) {
        debugLog(LOG_ERROR, "Music '%s' refused: %s", name, reason);
        return 0;
    }
    return 1;
}

// Opens an OGG Vorbis source; 1, or 0 after a log line.
static int openOgg(MusicSource *source, const char *name)
{
    if (ov_fopen(name, &source->ogg) != 0) {
        debugLog(LOG_ERROR, "Music '%s' refused: not an OGG Vorbis stream libvorbisfile can read", name);
        return 0;
    }
    vorbis_info *info = ov_info(&source->ogg, -1);
    source->oggLink = 0;
    source->format = {WAV_FORMAT_PCM, info->channels, (int)info->rate, 8 * OGG_SAMPLE_BYTES,
                      OGG_SAMPLE_BYTES * info->channels, 0, 0};
    return 1;
}

// Returns the first four bytes of a file ("" when it has fewer or cannot be read, with *refusal set
// when it is no regular file).
static std::string fileSignature(const char *name, const char **refusal)
{
    char signature[4] = {};
    FILE *file = fileOpenRegular(name, refusal);
    size_t got = file ? fread(signature, 1, sizeof(signature), file) : 0;
    if (file) {
        fclose(file);
    }
    return got == sizeof(signature) ? std::string(signature, sizeof(signature)) : "";
}

int64_t musicSampleFrame(double seconds, int sampleRate)
{
    return (int64_t)llround(seconds * sampleRate);
}

// Writes the header and the samples of the range; 1, or 0.
static int writeRange(MusicSource *source, FILE *out, double startSeconds, double endSeconds, const char *name)
{
    double durationSeconds = endSeconds - startSeconds;
    int64_t first = musicSampleFrame(startSeconds, source->format.sampleRate);
    int64_t count = musicSampleFrame(endSeconds, source->format.sampleRate) - first;
    uint64_t bytes = (uint64_t)count * (uint64_t)source->format.blockAlign;
    if (bytes > WAV_MAX_DATA_BYTES) {
        debugLog(LOG_ERROR, "Music of %.3f seconds is too long for one WAV file", durationSeconds);
        return 0;
    }
    if (!wavWriteHeader(out, &source->format, bytes)) {
        return 0;
    }
    int64_t written = source->wav ? copyWavFrames(source, out, first, count)
                                  : copyOggFrames(source, out, first, count, name);
    return written >= 0 && writeSilence(out, &source->format, count - written);
}

int musicExportRange(const char *source, const char *target, double startSeconds, double durationSeconds)
{
    return musicExportSpan(source, target, startSeconds, startSeconds + durationSeconds);
}

int musicExportSpan(const char *source, const char *target, double startSeconds, double endSeconds)
{
    MusicSource music = {};
    const char *refusal = nullptr;
    std::string signature = fileSignature(source, &refusal);
    int ogg = signature == "OggS";
    if (signature.empty()) {
        debugLog(LOG_ERROR, "Music '%s' refused: %s", source,
                 refusal ? refusal : "it cannot be read or is shorter than 4 bytes");
        return 0;
    }
    if (!ogg && signature != "RIFF") {
        debugLog(LOG_ERROR, "Music '%s' refused: a capture decodes OGG Vorbis and WAV files only", source);
        return 0;
    }
    if (!(ogg ? openOgg(&music, source) : openWav(&music, source))) {
        if (music.wav) {
            fclose(music.wav);
        }
        return 0;
    }
    std::string temporary = std::string(target) + ".tmp";
    errno = 0;
    FILE *out = fopen(temporary.c_str(), "wb");
    int ok = out && writeRange(&music, out, startSeconds, endSeconds, source);
    ok = out && fclose(out) == 0 && ok;
    int error = errno;
    if (ogg) {
        ov_clear(&music.ogg);
    } else {
        fclose(music.wav);
    }
    if (!ok || fileReplace(temporary.c_str(), target) != 0) {
        debugLog(LOG_ERROR, "Music file '%s' could not be written%s%s", target, error ? ": " : "",
                 error ? strerror(error) : "");
        remove(temporary.c_str());
        return 0;
    }
    return 1;
}
