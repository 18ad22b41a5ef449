/*
 * Picks a reader by the file's first four bytes and turns its samples into mono floats. A
 * successful open leaves either wav with wavFramesLeft or oggOpen set, and these decide which
 * reader a read uses and what the close releases. A reader sets failed when the samples break off
 * early; that ends the current read and the later ones, though frames already decoded still count.
 * A refused open releases whatever it had opened.
 */
#include "system/audio/musicDecode.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "system/io/fileSystem.h"

constexpr size_t SIGNATURE_SIZE = 4;

// Returns a sample as a float in -1..1: NaN and out-of-range values of hostile files are tamed.
static float tameSample(double value)
{
    // NaN alone is unequal to itself. It has to be caught before the clamp, where both comparisons
    // would be false and let it through.
    if (!(value == value)) {
        return 0;
    }
    return (float)(value < -1 ? -1 : (value > 1 ? 1 : value));
}

// Reads WAV frames into mono floats; the frames read.
static int readWav(MusicDecoder *decoder, float *mono, int count)
{
    const WavFormat *format = &decoder->format;
    size_t frameBytes = (size_t)format->blockAlign;
    // Stops at the end of the data chunk, so bytes after it are not read as samples. With no
    // frames left count becomes 0, and the end is reached without setting failed.
    if ((uint64_t)count > decoder->wavFramesLeft) {
        count = (int)decoder->wavFramesLeft;
    }
    std::vector<unsigned char> bytes((size_t)count * frameBytes);
    // The division drops an incomplete last frame: 10 bytes at 4 bytes a frame give 2 frames.
    size_t got = fread(bytes.data(), 1, bytes.size(), decoder->wav) / frameBytes;
    decoder->wavFramesLeft -= got;
    if (got < (size_t)count) {
        decoder->failed = 1;  // the file ends (or fails) before the samples its header announces
    }
    int sampleBytes = format->blockAlign / format->channels;
    for (size_t frame = 0; frame < got; frame++) {
        double sum = 0;
        for (int channel = 0; channel < format->channels; channel++) {
            sum += wavSampleValue(&bytes[frame * frameBytes + (size_t)(channel * sampleBytes)], format);
        }
        mono[frame] = tameSample(sum / format->channels);
    }
    return (int)got;
}

// Decodes OGG Vorbis frames into mono floats; the frames read (0 at the end or on an error).
static int readOgg(MusicDecoder *decoder, float *mono, int count)
{
    for (;;) {
        float **pcm = nullptr;
        int link = 0;
        long frames = ov_read_float(&decoder->ogg, &pcm, count, &link);
        if (frames == OV_HOLE) {
            continue;  // a gap in the stream; decoding goes on after it
        }
        if (frames < 0) {
            decoder->failed = 1;
            return 0;
        }
        // Asks for the link these frames came from, as a chained stream may change its channel
        // count; the mix below divides by that link's own count.
        vorbis_info *info = ov_info(&decoder->ogg, link);
        if (frames == 0 || !info) {
            return 0;
        }
        if (info->rate != decoder->format.sampleRate) {
            decoder->failed = 1;  // a chained stream at another rate: the rest is left out
            return 0;
        }
        for (long frame = 0; frame < frames; frame++) {
            double sum = 0;
            for (int channel = 0; channel < info->channels; channel++) {
                // Taming each channel before the sum keeps one bad value from spoiling the frame:
                // 1.5 and 0 mix to 0.5, and a NaN counts as 0 beside the other channels.
                sum += tameSample(pcm[channel][frame]);
            }
            mono[frame] = tameSample(sum / info->channels);
        }
        return (int)frames;
    }
}

// Opens a WAV file and moves to its samples; 1, or 0 with a reason.
static int openWav(MusicDecoder *decoder, const char *path, const char **reason)
{
    const char *refusal = nullptr;
    decoder->wav = fileOpenRegular(path, &refusal);
    if (!decoder->wav) {
        *reason = refusal ? refusal : "it cannot be read";
        return 0;
    }
    std::vector<unsigned char> header(WAV_HEADER_READ_LIMIT);
    size_t size = fread(header.data(), 1, header.size(), decoder->wav);
    // Reading the header block has moved the file position past the header, so the seek is needed
    // to start at the first sample.
    if (!wavParseHeader(header.data(), size, &decoder->format, reason) ||
        fseeko(decoder->wav, (off_t)decoder->format.dataOffset, SEEK_SET) != 0) {
        fclose(decoder->wav);
        decoder->wav = nullptr;
        return 0;
    }
    decoder->wavFramesLeft = decoder->format.dataBytes / (uint64_t)decoder->format.blockAlign;
    return 1;
}

// Opens an OGG Vorbis file; 1, or 0 with a reason.
static int openOgg(MusicDecoder *decoder, const char *path, const char **reason)
{
    if (ov_fopen(path, &decoder->ogg) != 0) {
        *reason = "it is not an OGG Vorbis stream libvorbisfile can read";
        return 0;
    }
    vorbis_info *info = ov_info(&decoder->ogg, -1);
    if (!info || info->channels < 1) {
        ov_clear(&decoder->ogg);
        *reason = "its stream has no channels";
        return 0;
    }
    // Set only once the stream is accepted, because musicDecodeClose calls ov_clear on the
    // strength of it.
    decoder->oggOpen = 1;
    decoder->format = {WAV_FORMAT_FLOAT, info->channels, (int)info->rate, 32, 4 * info->channels, 0, 0};
    return 1;
}

int musicDecodeOpen(MusicDecoder *decoder, const char *path, const char **reason)
{
    *decoder = {};
    unsigned char signature[SIGNATURE_SIZE] = {};
    const char *refusal = nullptr;
    // Opened only to look at the signature; openOgg and openWav open the path again and start from
    // its beginning.
    FILE *file = fileOpenRegular(path, &refusal);
    size_t got = file ? fread(signature, 1, SIGNATURE_SIZE, file) : 0;
    if (file) {
        fclose(file);
    }
    if (got != SIGNATURE_SIZE) {
        *reason = refusal ? refusal : "it cannot be read or is shorter than 4 bytes";
        return 0;
    }
    int opened = 0;
    if (memcmp(signature, "OggS", SIGNATURE_SIZE) == 0) {
        opened = openOgg(decoder, path, reason);
    } else if (memcmp(signature, "RIFF", SIGNATURE_SIZE) == 0) {
        opened = openWav(decoder, path, reason);
    } else {
        *reason = "only OGG Vorbis and WAV files are analysed";
    }
    // The rate is known only after opening, so a refusal here must close the decoder itself. Both
    // limits are accepted.
    if (opened && (decoder->format.sampleRate < MUSIC_DECODE_MIN_RATE ||
                   decoder->format.sampleRate > MUSIC_DECODE_MAX_RATE)) {
        musicDecodeClose(decoder);
        *reason = "its sample rate is outside 4000 to 384000 frames a second";
        return 0;
    }
    return opened;
}

int musicDecodeRead(MusicDecoder *decoder, float *mono, int count)
{
    int total = 0;
    while (total < count && !decoder->failed) {
        // A reader may return fewer frames than asked, so the loop goes on until count is filled
        // or a reader gives none. From a long enough WAV, 10000 frames come as 4096, 4096 and
        // 1808.
        int step = count - total < MUSIC_DECODE_STEP_FRAMES ? count - total : MUSIC_DECODE_STEP_FRAMES;
        int got = decoder->wav ? readWav(decoder, mono + total, step)
                               : (decoder->oggOpen ? readOgg(decoder, mono + total, step) : 0);
        if (got <= 0) {
            break;
        }
        total += got;
    }
    return total;
}

void musicDecodeClose(MusicDecoder *decoder)
{
    // Clearing the decoder afterwards makes a second close do nothing and a later read return 0.
    if (decoder->wav) {
        fclose(decoder->wav);
    }
    if (decoder->oggOpen) {
        ov_clear(&decoder->ogg);
    }
    *decoder = {};
}

int musicDecodeRate(const MusicDecoder *decoder)
{
    return decoder->format.sampleRate;
}
