// musicsynth: writes the bundled demo's music, six bars at 120 beats per
// minute (12 seconds), synthesised from scratch and encoded as Ogg Vorbis.
// Usage: musicsynth OUTPUT.ogg
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <vorbis/vorbisenc.h>

constexpr int RATE = 44100;                 // samples per second
constexpr double BEAT_SECONDS = 0.5;        // 120 beats per minute
constexpr int BEATS_PER_BAR = 4;
constexpr int BARS = 6;
constexpr float QUALITY = 0.1f;             // Vorbis quality, -0.1 to 1
constexpr int STREAM_SERIAL = 1338;         // fixed, so the same build writes the same file
constexpr double TWO_PI = 6.283185307179586;

// Chord of each bar as MIDI notes: root, third, fifth.
static const int CHORDS[BARS][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}, {57, 60, 64}, {52, 56, 59}};

// Frequency of a MIDI note.
static double noteFrequency(int note)
{
    return 440.0 * pow(2.0, (note - 69) / 12.0);
}

// A stereo sample buffer.
struct Mix {
    std::vector<float> left, right;
    void add(size_t at, double value, double pan)
    {
        if (at < left.size()) {
            left[at] += (float)(value * (1.0 - pan));
            right[at] += (float)(value * pan);
        }
    }
};

// A kick drum on every beat: a falling sine.
static void addKicks(Mix &mix, int beats)
{
    for (int beat = 0; beat < beats; beat++) {
        size_t start = (size_t)(beat * BEAT_SECONDS * RATE);
        double phase = 0;
        for (int i = 0; i < RATE / 4; i++) {
            double t = (double)i / RATE;
            phase += TWO_PI * (45.0 + 90.0 * exp(-t * 30.0)) / RATE;
            mix.add(start + (size_t)i, 0.55 * sin(phase) * exp(-t * 12.0), 0.5);
        }
    }
}

// A hi-hat between the beats: a short burst of brightened noise.
static void addHats(Mix &mix, int beats)
{
    uint32_t seed = 1;
    for (int beat = 0; beat < beats; beat++) {
        size_t start = (size_t)((beat + 0.5) * BEAT_SECONDS * RATE);
        double previous = 0;
        for (int i = 0; i < RATE / 20; i++) {
            seed = seed * 1664525u + 1013904223u;
            double noise = (double)(seed >> 8) / (1 << 24) * 2.0 - 1.0;
            mix.add(start + (size_t)i, 0.12 * (noise - previous) * exp(-i * 80.0 / RATE), 0.65);
            previous = noise;
        }
    }
}

// A soft pad holding each bar's chord, a bass on each beat and a sixteenth-note arpeggio.
static void addTones(Mix &mix)
{
    size_t barSamples = (size_t)(BEATS_PER_BAR * BEAT_SECONDS * RATE);
    size_t sixteenth = (size_t)(BEAT_SECONDS * RATE / 4);
    for (int bar = 0; bar < BARS; bar++) {
        size_t start = bar * barSamples;
        for (size_t i = 0; i < barSamples; i++) {
            double t = (double)i / RATE, envelope = std::min(1.0, t * 4.0) * std::min(1.0, (2.0 - t) * 8.0);
            double pad = 0, bass = 0;
            for (int voice = 0; voice < 3; voice++) {
                double f = noteFrequency(CHORDS[bar][voice]);
                pad += sin(TWO_PI * f * t) + 0.3 * sin(TWO_PI * f * 1.003 * 2 * t);
            }
            double beatT = fmod(t, BEAT_SECONDS);
            bass = sin(TWO_PI * noteFrequency(CHORDS[bar][0] - 24) * t) * exp(-beatT * 6.0);
            mix.add(start + i, 0.06 * pad * envelope, 0.4);
            mix.add(start + i, 0.3 * bass, 0.5);
            size_t step = i / sixteenth;
            double stepT = (double)(i % sixteenth) / RATE;
            int note = CHORDS[bar][step % 3] + 12 * (1 + (int)(step / 3 % 2));
            mix.add(start + i, 0.08 * sin(TWO_PI * noteFrequency(note) * t) * exp(-stepT * 25.0), step % 2 ? 0.8 : 0.2);
        }
    }
}

// Scales the mix to a peak of 0.8 and fades out over the last beat.
static void finish(Mix &mix)
{
    float peak = 0;
    for (size_t i = 0; i < mix.left.size(); i++) {
        peak = std::max(peak, std::max(fabsf(mix.left[i]), fabsf(mix.right[i])));
    }
    size_t fadeStart = mix.left.size() - (size_t)(BEAT_SECONDS * RATE);
    for (size_t i = 0; i < mix.left.size(); i++) {
        float gain = 0.8f / peak;
        if (i > fadeStart) {
            gain *= 1.0f - (float)(i - fadeStart) / (float)(mix.left.size() - fadeStart);
        }
        mix.left[i] *= gain;
        mix.right[i] *= gain;
    }
}

// Writes every page the stream has ready.
static void writePages(ogg_stream_state *stream, FILE *out, int flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) {
        fwrite(page.header, 1, (size_t)page.header_len, out);
        fwrite(page.body, 1, (size_t)page.body_len, out);
    }
}

// Encodes every block the encoder has ready and writes the full pages.
static void drainPackets(vorbis_dsp_state *dsp, vorbis_block *block, ogg_stream_state *stream, FILE *out)
{
    while (vorbis_analysis_blockout(dsp, block) == 1) {
        vorbis_analysis(block, nullptr);
        vorbis_bitrate_addblock(block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(dsp, &packet)) {
            ogg_stream_packetin(stream, &packet);
            writePages(stream, out, 0);
        }
    }
}

// Encodes the mix as Ogg Vorbis; 0, or 1 on failure.
static int encode(const Mix &mix, FILE *out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, RATE, QUALITY) != 0) {
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "Quiet Harbor");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, STREAM_SERIAL);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    writePages(&stream, out, 1);
    const size_t CHUNK = 1024;
    for (size_t at = 0; at < mix.left.size(); at += CHUNK) {
        size_t count = std::min(CHUNK, mix.left.size() - at);
        float **buffer = vorbis_analysis_buffer(&dsp, (int)count);
        for (size_t i = 0; i < count; i++) {
            buffer[0][i] = mix.left[at + i];
            buffer[1][i] = mix.right[at + i];
        }
        vorbis_analysis_wrote(&dsp, (int)count);
        drainPackets(&dsp, &block, &stream, out);
    }
    vorbis_analysis_wrote(&dsp, 0);
    drainPackets(&dsp, &block, &stream, out);
    writePages(&stream, out, 1);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.ogg\n", argv[0]);
        return 1;
    }
    int beats = BARS * BEATS_PER_BAR;
    Mix mix;
    mix.left.assign((size_t)(beats * BEAT_SECONDS * RATE), 0.0f);
    mix.right = mix.left;
    addKicks(mix, beats);
    addHats(mix, beats);
    addTones(mix);
    finish(mix);
    FILE *out = fopen(argv[1], "wb");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    int failed = encode(mix, out);
    failed |= fclose(out) != 0;
    return failed;
}
