// musicsynth: writes music synthesised from scratch and encoded as Ogg Vorbis, at 120 beats
// per minute: the short loop of six bars (12 seconds) that new demos and the examples use, or
// the bundled demo's song "Tidelight", 32 bars (64 seconds) in four sections.
// Usage: musicsynth OUTPUT.ogg              the short loop (data/music/harbor.ogg)
//        musicsynth --tidelight OUTPUT.ogg  the bundled demo's song (data/music/tidelight.ogg)
//        musicsynth --help                  prints the usage and writes nothing
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The song "Tidelight": 32 bars of the chords A minor, F, C and G, in four sections: an intro
// of pad and arpeggio (bars 0 to 7), a build with kick, bass and hats ending in a snare roll and
// a rising sweep (8 to 15), a peak with a lead melody and snares on the back beats (16 to 25)
// and an outro of pad and arpeggio that fades to the last chord (26 to 31).
constexpr int TIDELIGHT_BARS = 32;
static const int TIDELIGHT_CHORDS[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
// The lead's eighth notes over each chord (0: a rest).
static const int TIDELIGHT_MELODY[4][8] = {{69, 72, 76, 74, 72, 0, 69, 71},
                                           {72, 0, 69, 72, 77, 76, 74, 72},
                                           {67, 72, 76, 0, 79, 76, 74, 72},
                                           {71, 74, 0, 79, 76, 74, 71, 74}};

enum TidelightLayer { PAD, ARP, KICK, HAT, BASS, SNARE, ROLL, LEAD, SWEEP, LAYER_COUNT };

// How loud a layer is from one bar to another: the gain goes linearly from gainFrom to gainTo.
struct LayerSpan {
    TidelightLayer layer;
    double fromBar, toBar;
    double gainFrom, gainTo;
};

static const LayerSpan TIDELIGHT_SPANS[] = {
    {PAD, 0, 8, 0.7, 1.0},    {PAD, 8, 26, 0.8, 0.8},  {PAD, 26, 32, 1.0, 0.0},   {ARP, 4, 8, 0.3, 0.8},
    {ARP, 8, 26, 0.7, 0.7},   {ARP, 26, 32, 0.9, 0.0}, {KICK, 8, 26, 0.8, 1.0},   {HAT, 10, 26, 0.7, 1.0},
    {BASS, 8, 16, 0.7, 1.0},  {BASS, 16, 28, 1.0, 0.6}, {SNARE, 16, 26, 1.0, 1.0}, {ROLL, 14, 16, 0.15, 1.0},
    {LEAD, 16, 26, 1.0, 1.0}, {SWEEP, 14, 16, 0.0, 1.0},
};

// The gain of a layer at a position in bars; 0 where no span of the layer covers it.
static double layerGain(TidelightLayer layer, double bar)
{
    for (const LayerSpan &span : TIDELIGHT_SPANS) {
        if (span.layer == layer && bar >= span.fromBar && bar < span.toBar) {
            double f = (bar - span.fromBar) / (span.toBar - span.fromBar);
            return span.gainFrom + (span.gainTo - span.gainFrom) * f;
        }
    }
    return 0;
}

// The chord of a bar: the progression over and over, resolving to A minor in the last bar.
static const int *tidelightChord(int bar)
{
    return TIDELIGHT_CHORDS[bar == TIDELIGHT_BARS - 1 ? 0 : bar % 4];
}

// A noise value from -1 to 1 out of a generator's state.
static double noise(uint32_t &seed)
{
    seed = seed * 1664525u + 1013904223u;
    return (double)(seed >> 8) / (1 << 24) * 2.0 - 1.0;
}

// A slow movement from -1 to 1 that sways the pad between the speakers.
static double voiceSway(double t)
{
    return sin(t * 0.8);
}

// Pad, arpeggio and bass of every bar.
static void addTidelightTones(Mix &mix)
{
    size_t barSamples = (size_t)(BEATS_PER_BAR * BEAT_SECONDS * RATE);
    size_t sixteenth = (size_t)(BEAT_SECONDS * RATE / 4), eighth = sixteenth * 2;
    for (int bar = 0; bar < TIDELIGHT_BARS; bar++) {
        const int *chord = tidelightChord(bar);
        size_t start = bar * barSamples;
        for (size_t i = 0; i < barSamples; i++) {
            double t = (double)i / RATE, at = bar + t / (BEATS_PER_BAR * BEAT_SECONDS);
            double envelope = std::min(1.0, t * 3.0) * std::min(1.0, (2.0 - t) * 6.0), pad = 0;
            for (int voice = 0; voice < 3; voice++) {
                double f = noteFrequency(chord[voice]);
                pad += sin(TWO_PI * f * t) + 0.25 * sin(TWO_PI * f * 2.004 * t) + 0.2 * sin(TWO_PI * f * 0.998 * t);
            }
            mix.add(start + i, 0.07 * pad * envelope * layerGain(PAD, at), 0.35 + 0.1 * voiceSway(t));
            size_t step = i / sixteenth;
            double stepT = (double)(i % sixteenth) / RATE;
            int note = chord[step % 3] + 12 * (1 + (int)(step / 3 % 2));
            double pluck = sin(TWO_PI * noteFrequency(note) * t) * exp(-stepT * 18.0);
            mix.add(start + i, 0.08 * pluck * layerGain(ARP, at), step % 2 ? 0.8 : 0.2);
            double eighthT = (double)(i % eighth) / RATE, f = noteFrequency(chord[0] - 24 + 12 * (int)(i / eighth % 2));
            double bass = sin(TWO_PI * f * t) + 0.4 * sin(TWO_PI * 2 * f * t) + 0.2 * sin(TWO_PI * 3 * f * t);
            mix.add(start + i, 0.16 * bass * exp(-eighthT * 7.0) * layerGain(BASS, at), 0.5);
        }
    }
}


// The drums of every beat: the kick on the beat, hats between, snares on the back beats, and
// the roll of the build's last two bars (eighths, then sixteenths).
static void addTidelightDrums(Mix &mix)
{
    uint32_t seed = 7;
    size_t beatSamples = (size_t)(BEAT_SECONDS * RATE);
    for (int beat = 0; beat < TIDELIGHT_BARS * BEATS_PER_BAR; beat++) {
        double bar = (double)beat / BEATS_PER_BAR;
        size_t start = beat * beatSamples;
        double kick = layerGain(KICK, bar), hat = layerGain(HAT, bar), snare = layerGain(SNARE, bar);
        double phase = 0;
        for (size_t i = 0; kick > 0 && i < (size_t)RATE / 4; i++) {
            double t = (double)i / RATE;
            phase += TWO_PI * (48.0 + 100.0 * exp(-t * 30.0)) / RATE;
            mix.add(start + i, 0.55 * kick * sin(phase) * exp(-t * 11.0), 0.5);
        }
        for (size_t i = 0; hat > 0 && i < (size_t)RATE / 20; i++) {
            mix.add(start + beatSamples / 2 + i, 0.1 * hat * noise(seed) * exp(-(double)i * 90.0 / RATE), 0.65);
        }
        int hits = 0;
        double rollGain = layerGain(ROLL, bar);
        if (rollGain > 0) {
            hits = bar < 15 ? 2 : 4;
        } else if (snare > 0 && beat % 2 == 1) {
            hits = 1;
        }
        for (int hit = 0; hit < hits; hit++) {
            size_t at = start + beatSamples * hit / hits;
            double gain = rollGain > 0 ? rollGain * 0.8 : snare;
            for (size_t i = 0; i < (size_t)RATE / 6; i++) {
                double t = (double)i / RATE;
                double body = 0.5 * noise(seed) + 0.5 * sin(TWO_PI * 185.0 * t);
                mix.add(at + i, 0.22 * gain * body * exp(-t * 22.0), 0.45);
            }
        }
    }
}

// The lead melody of the peak and the rising sweep before it.
static void addTidelightLead(Mix &mix)
{
    size_t eighth = (size_t)(BEAT_SECONDS * RATE / 2);
    for (size_t n = 0; n < (size_t)TIDELIGHT_BARS * 8; n++) {
        int bar = (int)(n / 8);
        int note = TIDELIGHT_MELODY[bar % 4][n % 8];
        double gain = layerGain(LEAD, bar);
        if (note == 0 || gain <= 0) {
            continue;
        }
        double f = noteFrequency(note);
        for (size_t i = 0; i < eighth * 2; i++) {
            double t = (double)i / RATE, vibrato = 1.0 + 0.004 * sin(TWO_PI * 5.5 * t) * std::min(1.0, t * 4);
            double tone = sin(TWO_PI * f * vibrato * t) + sin(TWO_PI * 3 * f * vibrato * t) / 5 +
                          sin(TWO_PI * 5 * f * vibrato * t) / 12;
            double envelope = std::min(1.0, t * 200.0) * exp(-t * 3.5);
            mix.add(n * eighth + i, 0.11 * gain * tone * envelope, 0.55 + 0.15 * (int)(n % 2));
        }
    }
    uint32_t seed = 99;
    size_t from = (size_t)(14 * BEATS_PER_BAR * BEAT_SECONDS * RATE), to = from * 16 / 14;
    double phase = 0, smooth = 0;
    for (size_t i = from; i < to; i++) {
        double bar = (double)i / (BEATS_PER_BAR * BEAT_SECONDS * RATE), f = 200.0 * pow(10.0, (bar - 14) / 2);
        phase += TWO_PI * f / RATE;
        smooth += (noise(seed) - smooth) * 0.2;
        mix.add(i, 0.12 * layerGain(SWEEP, bar) * (0.6 * sin(phase) + smooth), 0.5);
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
static int encode(const Mix &mix, const char *title, FILE *out)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, RATE, QUALITY) != 0) {
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title);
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

// Prints how the tool is called.
static void printUsage(FILE *out, const char *program)
{
    fprintf(out,
            "usage: %s OUTPUT.ogg              writes the short loop of new demos (harbor.ogg)\n"
            "       %s --tidelight OUTPUT.ogg  writes the bundled demo's song (tidelight.ogg)\n"
            "       %s --help                  prints this text\n",
            program, program, program);
}

int main(int argc, char **argv)
{
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout, argv[0]);
        return 0;
    }
    bool tidelight = argc == 3 && strcmp(argv[1], "--tidelight") == 0;
    // NOTE: a file name that starts with a dash is a mistyped switch, never a file to write.
    if ((argc != 2 && !tidelight) || argv[argc - 1][0] == '-') {
        printUsage(stderr, argv[0]);
        return 2;
    }
    const char *path = argv[argc - 1];
    int beats = (tidelight ? TIDELIGHT_BARS : BARS) * BEATS_PER_BAR;
    Mix mix;
    mix.left.assign((size_t)(beats * BEAT_SECONDS * RATE), 0.0f);
    mix.right = mix.left;
    if (tidelight) {
        addTidelightTones(mix);
        addTidelightDrums(mix);
        addTidelightLead(mix);
    } else {
        addKicks(mix, beats);
        addHats(mix, beats);
        addTones(mix);
    }
    finish(mix);
    FILE *out = fopen(path, "wb");
    if (!out) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    int failed = encode(mix, tidelight ? "Tidelight" : "Quiet Harbor", out);
    failed |= fclose(out) != 0;
    return failed;
}
