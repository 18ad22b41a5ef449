// How well the music analysis finds what is known to be in synthetic songs it makes here (clicks
// and drums across tempos, a melody, steady tones, a sweep, a silent gap, a tempo change): per
// case the precision, recall and F of onsets and beats, the onsets and beats where there should be
// none, and the tempo's class (right, half, double, ...). Where aubio's tools are installed, the
// same files go through them for a table side by side. Then the processor time of the analysis of
// a ten-minute song (an Ogg Vorbis file when oggenc is installed, decoding included) against the
// aubio tools' on the same file, in one channel and in two. Files given on the command line (real
// recordings) are analysed and reported too, without truth; --cost-only leaves the tables out:
//   build/bench/bench/analysisQualityBench [--benchmark_filter=none] [--cost-only] [music files...]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "system/audio/analysisCompute.h"
#include "system/audio/wav.h"

namespace fs = std::filesystem;

namespace {

constexpr int RATE = 44100;
constexpr double TWO_PI = 6.283185307179586;
constexpr double ONSET_TOLERANCE = 0.05;  // seconds either way that an onset may miss its truth by
constexpr double BEAT_TOLERANCE = 0.07;   // ... and a beat
constexpr double TEMPO_TOLERANCE = 0.04;  // the fraction a tempo may miss a class by
constexpr int LINE_SIZE = 256;            // bytes of a line read from aubio's tools

// A synthetic song: its samples and what is known to be in it.
struct Song {
    std::string name;
    std::vector<float> samples;
    std::vector<double> onsets, beats;  // the truth; empty with checkOnsets/checkBeats 0: nothing known
    int checkOnsets = 1, checkBeats = 1;
    double tempo = 0;                   // the truth, 0: no rhythm
    double quietFrom = -1, quietTo = -1;  // a stretch where no onset nor beat belongs
    double split = -1;                  // beats scored on each side of this time too
};

// What an analyser found in a file.
struct Found {
    std::vector<double> onsets, beats;
    double tempo = 0;
    bool ran = false;
};

// Returns a deterministic noise sample in -1..1.
double noise(uint32_t *seed)
{
    *seed = *seed * 1664525u + 1013904223u;
    return (double)(*seed >> 8) / (1 << 24) * 2.0 - 1.0;
}

// Adds a value at a sample index if it lies in the song.
void add(Song *song, long long at, double value)
{
    if (at >= 0 && at < (long long)song->samples.size()) {
        song->samples[(size_t)at] += (float)value;
    }
}

// A metronome's click: a 2 kHz tone dying away within 10 ms.
void addClick(Song *song, double at)
{
    long long first = llround(at * RATE);
    for (int i = 0; i < RATE / 100; i++) {
        add(song, first + i, 0.6 * exp(-i / (0.002 * RATE)) * sin(TWO_PI * 2000 * i / RATE));
    }
}

// A kick, a snare or a hi-hat of a drum kit, starting at a time.
void addDrum(Song *song, double at, int which, uint32_t *seed)
{
    long long first = llround(at * RATE);
    double phase = 0, previous = 0;
    for (int i = 0; i < RATE / 4; i++) {
        double t = (double)i / RATE, value = 0;
        if (which == 0) {
            phase += TWO_PI * (50.0 + 100.0 * exp(-t * 35.0)) / RATE;
            value = 0.6 * sin(phase) * exp(-t * 10.0);
        } else if (which == 1) {
            value = (0.3 * noise(seed) + 0.2 * sin(TWO_PI * 185 * t)) * exp(-t * 18.0);
        } else {
            double n = noise(seed);
            value = 0.1 * (n - previous) * exp(-t * 60.0);
            previous = n;
        }
        add(song, first + i, value);
    }
}

// Drums from start to end at a tempo: kicks on beats 1 and 3, snares on 2 and 4, hats on the eighths.
void addDrums(Song *song, double start, double end, double bpm, uint32_t *seed)
{
    double beat = 60 / bpm;
    for (int n = 0; start + n * beat < end - 0.01; n++) {
        double at = start + n * beat;
        addDrum(song, at, n % 2, seed);
        addDrum(song, at, 2, seed);
        if (at + beat / 2 < end) {
            addDrum(song, at + beat / 2, 2, seed);
        }
        song->beats.push_back(at);
        song->onsets.push_back(at);
        song->onsets.push_back(at + beat / 2);
    }
}

// A note of a soft synthesiser: a few harmonics, a 5 ms attack, a decay to a held level, a release.
void addNote(Song *song, double at, double seconds, double frequency, double level)
{
    long long first = llround(at * RATE), count = llround(seconds * RATE);
    for (long long i = 0; i < count; i++) {
        double t = (double)i / RATE, left = (double)(count - i) / RATE;
        double envelope = std::min(1.0, t / 0.005) * (0.6 + 0.4 * exp(-t * 12)) * std::min(1.0, left / 0.03);
        double tone = sin(TWO_PI * frequency * t) + 0.4 * sin(2 * TWO_PI * frequency * t) + 0.2 * sin(3 * TWO_PI * frequency * t);
        add(song, first + i, level * envelope * tone);
    }
}

// A song of a length in seconds, silent.
Song silentSong(const std::string &name, double seconds)
{
    Song song;
    song.name = name;
    song.samples.assign((size_t)(seconds * RATE), 0.0f);
    return song;
}

// Clicks at a tempo for some seconds.
Song clickSong(double bpm, double seconds)
{
    char name[64];
    snprintf(name, sizeof(name), "clicks %.0f BPM", bpm);
    Song song = silentSong(name, seconds);
    for (double at = 0.2; at < seconds - 0.05; at += 60 / bpm) {
        addClick(&song, at);
        song.onsets.push_back(at);
        song.beats.push_back(at);
    }
    song.tempo = bpm;
    return song;
}

// Drums at a tempo for some seconds.
Song drumSong(double bpm, double seconds)
{
    char name[64];
    snprintf(name, sizeof(name), "drums %.0f BPM", bpm);
    Song song = silentSong(name, seconds);
    uint32_t seed = (uint32_t)bpm;
    addDrums(&song, 0.2, seconds, bpm, &seed);
    song.tempo = bpm;
    return song;
}

// A melody without drums: 216 notes of a scale, of varied lengths and levels.
Song melodySong()
{
    Song song = silentSong("melody, 216 notes", 90);
    const int scale[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16};
    uint32_t seed = 7;
    double at = 0.3;
    for (int n = 0; n < 216; n++) {
        double seconds = 0.18 + 0.12 * (int)((noise(&seed) + 1) * 2);
        int note = 57 + scale[(int)((noise(&seed) + 1) * 5) % 10];
        double level = 0.12 + 0.06 * noise(&seed);
        addNote(&song, at, seconds, 440 * pow(2, (note - 69) / 12.0), level);
        song.onsets.push_back(at);
        at += seconds;
    }
    song.checkBeats = 0;
    return song;
}

// A steady sine from the start to the end; no onset belongs after its first 0.2 s.
Song toneSong(double frequency)
{
    char name[64];
    snprintf(name, sizeof(name), "tone %.0f Hz", frequency);
    Song song = silentSong(name, 4);
    for (size_t i = 0; i < song.samples.size(); i++) {
        song.samples[i] = (float)(0.4 * std::min(1.0, (double)i / 200) * sin(TWO_PI * frequency * (double)i / RATE));
    }
    song.checkOnsets = song.checkBeats = 0;
    song.quietFrom = 0.2;
    song.quietTo = 4;
    return song;
}

// A sine sweeping from 55 Hz to 5 kHz over ten seconds; its one onset is its start.
Song sweepSong()
{
    Song song = silentSong("sweep 55 Hz-5 kHz", 10.5);
    double phase = 0;
    for (size_t i = 0; i < (size_t)(10 * RATE); i++) {
        double t = (double)i / RATE;
        phase += TWO_PI * 55 * pow(5000.0 / 55, t / 10) / RATE;
        song.samples[i] = (float)(0.4 * std::min(1.0, std::min((double)i, (double)(10 * RATE - i)) / 200) * sin(phase));
    }
    song.onsets = {0.0};
    song.checkBeats = 0;
    song.quietFrom = 0.2;
    song.quietTo = 10.5;
    return song;
}

// Drums at 120 BPM with a silent gap of ten seconds in the middle.
Song gapSong()
{
    Song song = silentSong("drums, 10 s silent gap", 30);
    uint32_t seed = 3;
    addDrums(&song, 0.2, 10, 120, &seed);
    addDrums(&song, 20, 30, 120, &seed);
    song.tempo = 120;
    song.quietFrom = 10.3;
    song.quietTo = 19.9;
    return song;
}

// Drums at 100 BPM for 20 seconds, then at 140 BPM for 20 seconds.
Song changeSong()
{
    Song song = silentSong("drums 100 then 140 BPM", 40);
    uint32_t seed = 5;
    addDrums(&song, 0.2, 20, 100, &seed);
    addDrums(&song, 20, 40, 140, &seed);
    song.split = 20;
    return song;
}

// Writes samples as a 16-bit WAV of one or two channels; the second channel is the first a
// millisecond later and a little quieter, as a room would give it.
void writeWav(const std::vector<float> &samples, const std::string &path, int channels = 1)
{
    constexpr size_t DELAY = RATE / 1000;
    FILE *file = fopen(path.c_str(), "wb");
    WavFormat format = {WAV_FORMAT_PCM, (uint16_t)channels, RATE, 16, (uint16_t)(2 * channels), 0, 0};
    wavWriteHeader(file, &format, samples.size() * 2 * channels);
    std::vector<short> values(samples.size() * channels);
    for (size_t i = 0; i < samples.size(); i++) {
        for (int c = 0; c < channels; c++) {
            float value = c == 0 ? samples[i] : (i >= DELAY ? 0.8f * samples[i - DELAY] : 0.0f);
            values[i * channels + c] = (short)lround(std::max(-1.0f, std::min(1.0f, value)) * 32767);
        }
    }
    fwrite(values.data(), 2, values.size(), file);
    fclose(file);
}

// The engine's analysis of a file.
Found analyseWithEngine(const std::string &path)
{
    MusicAnalysis analysis = {};
    const char *reason = nullptr;
    Found found;
    found.ran = analysisComputeFile(path.c_str(), &analysis, &reason) == 1;
    found.onsets.assign(analysis.onsets.begin(), analysis.onsets.end());
    found.beats.assign(analysis.beats.begin(), analysis.beats.end());
    found.tempo = analysis.tempo;
    return found;
}

// Runs a command and reads one number from each line of what it prints.
std::vector<double> readNumbers(const std::string &command)
{
    std::vector<double> numbers;
    FILE *out = popen((command + " 2>/dev/null").c_str(), "r");
    char line[LINE_SIZE];
    while (out && fgets(line, sizeof(line), out)) {
        char *end = nullptr;
        double value = strtod(line, &end);
        if (end != line) {
            numbers.push_back(value);
        }
    }
    if (out) {
        pclose(out);
    }
    return numbers;
}

// Returns 1 when aubio's tools are installed.
bool haveAubio()
{
    return system("command -v aubioonset >/dev/null 2>&1 && command -v aubiotrack >/dev/null 2>&1") == 0;
}

// Aubio's analysis of a file at its default settings; its tempo from the median beat interval.
Found analyseWithAubio(const std::string &path)
{
    Found found;
    found.onsets = readNumbers("aubioonset -i '" + path + "'");
    found.beats = readNumbers("aubiotrack -i '" + path + "'");
    std::vector<double> gaps;
    for (size_t i = 1; i < found.beats.size(); i++) {
        gaps.push_back(found.beats[i] - found.beats[i - 1]);
    }
    if (!gaps.empty()) {
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        found.tempo = 60 / gaps[gaps.size() / 2];
    }
    found.ran = true;
    return found;
}

// Precision, recall and F of found times against the truth in [from, to), one match each, and
// the median error of the matches.
struct Score {
    double precision, recall, f, medianError;
};
Score score(const std::vector<double> &truth, const std::vector<double> &found, double tolerance, double from = -1,
            double to = 1e9)
{
    std::vector<double> wanted, got;
    for (double t : truth) {
        if (t >= from && t < to) {
            wanted.push_back(t);
        }
    }
    for (double t : found) {
        if (t >= from - tolerance && t < to - tolerance) {
            got.push_back(t);
        }
    }
    std::vector<bool> used(got.size(), false);
    std::vector<double> errors;
    for (double t : wanted) {
        int best = -1;
        for (size_t i = 0; i < got.size(); i++) {
            if (!used[i] && fabs(got[i] - t) <= tolerance && (best < 0 || fabs(got[i] - t) < fabs(got[(size_t)best] - t))) {
                best = (int)i;
            }
        }
        if (best >= 0) {
            used[(size_t)best] = true;
            errors.push_back(got[(size_t)best] - t);
        }
    }
    double hits = (double)errors.size();
    Score result = {got.empty() ? 0 : hits / got.size(), wanted.empty() ? 0 : hits / wanted.size(), 0, 0};
    result.f = hits > 0 ? 2 * result.precision * result.recall / (result.precision + result.recall) : 0;
    if (!errors.empty()) {
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        result.medianError = errors[errors.size() / 2];
    }
    return result;
}

// Returns the class of a tempo against the truth: "ok", "x0.5", "x2", ..., "none" or "other".
std::string tempoClass(double found, double truth)
{
    if (!(found > 0)) {
        return truth > 0 ? "none" : "ok (none)";
    }
    if (!(truth > 0)) {
        return "false";
    }
    struct Class {
        double ratio;
        const char *name;
    } classes[] = {{1, "ok"}, {0.5, "x0.5"}, {2, "x2"}, {2.0 / 3, "x2/3"}, {1.5, "x1.5"}, {1.0 / 3, "x1/3"}, {3, "x3"}};
    for (const Class &c : classes) {
        if (fabs(found / (truth * c.ratio) - 1) <= TEMPO_TOLERANCE) {
            return c.name;
        }
    }
    return "other";
}

// Returns the number of times in [from, to).
int countBetween(const std::vector<double> &times, double from, double to)
{
    int count = 0;
    for (double t : times) {
        count += t >= from && t < to;
    }
    return count;
}

// Prints one analyser's row for a song.
void printRow(const Song &song, const char *who, const Found &found)
{
    printf("%-26s %-6s", song.name.c_str(), who);
    if (song.checkOnsets) {
        Score s = score(song.onsets, found.onsets, ONSET_TOLERANCE);
        printf(" onsets P %.2f R %.2f F %.2f err %+5.1f ms (%zu) |", s.precision, s.recall, s.f, 1000 * s.medianError,
               found.onsets.size());
    } else {
        printf(" onsets %zu |", found.onsets.size());
    }
    if (song.checkBeats) {
        Score s = score(song.beats, found.beats, BEAT_TOLERANCE);
        printf(" beats P %.2f R %.2f F %.2f (%zu) |", s.precision, s.recall, s.f, found.beats.size());
        if (song.split > 0) {
            printf(" halves F %.2f %.2f |", score(song.beats, found.beats, BEAT_TOLERANCE, 0, song.split).f,
                   score(song.beats, found.beats, BEAT_TOLERANCE, song.split).f);
        }
    } else {
        printf(" beats %zu |", found.beats.size());
    }
    if (song.quietFrom >= 0) {
        printf(" in the quiet: %d onsets, %d beats |", countBetween(found.onsets, song.quietFrom, song.quietTo),
               countBetween(found.beats, song.quietFrom, song.quietTo));
    }
    printf(" tempo %.1f %s\n", found.tempo, song.split > 0 ? "" : tempoClass(found.tempo, song.tempo).c_str());
}

// A directory of this run for the songs.
fs::path songDirectory()
{
    return fs::temp_directory_path() / ("demoengine-analysisquality-" + std::to_string(getpid()));
}

// Scores both analysers on the synthetic songs, one table.
void scoreSongs(bool aubio)
{
    std::vector<std::function<Song()>> makers;
    for (int bpm = 90; bpm <= 140; bpm += 10) {
        makers.push_back([bpm] { return clickSong(bpm, 20); });
    }
    for (int bpm : {100, 160, 180, 198}) {
        makers.push_back([bpm] { return drumSong(bpm, 20); });
    }
    for (int bpm : {160, 180, 198}) {
        makers.push_back([bpm] { return clickSong(bpm, 20); });
    }
    makers.push_back(melodySong);
    for (double frequency : {55.0, 110.0, 220.0, 440.0}) {
        makers.push_back([frequency] { return toneSong(frequency); });
    }
    makers.push_back(sweepSong);
    makers.push_back(gapSong);
    makers.push_back(changeSong);
    for (const auto &make : makers) {
        Song song = make();
        std::string path = (songDirectory() / "song.wav").string();
        writeWav(song.samples, path);
        printRow(song, "engine", analyseWithEngine(path));
        if (aubio) {
            printRow(song, "aubio", analyseWithAubio(path));
        }
    }
}

// The tempo classes of clicks and of drums from 60 to 200 BPM in steps of 2, each 20 seconds long.
void scoreOctaves(bool aubio)
{
    for (int drums = 0; drums < 2; drums++) {
        int right = 0, cases = 0, aubioRight = 0;
        std::string wrong, aubioWrong;
        for (int bpm = 60; bpm <= 200; bpm += 2) {
            Song song = drums ? drumSong(bpm, 20) : clickSong(bpm, 20);
            std::string path = (songDirectory() / "octave.wav").string();
            writeWav(song.samples, path);
            std::string found = tempoClass(analyseWithEngine(path).tempo, bpm);
            cases++;
            right += found == "ok";
            wrong += found == "ok" ? "" : " " + std::to_string(bpm) + ":" + found;
            if (aubio) {
                std::string other = tempoClass(analyseWithAubio(path).tempo, bpm);
                aubioRight += other == "ok";
                aubioWrong += other == "ok" ? "" : " " + std::to_string(bpm) + ":" + other;
            }
        }
        printf("OCTAVE %s 60-200 BPM: engine %d of %d right;%s\n", drums ? "drums" : "clicks", right, cases, wrong.c_str());
        if (aubio) {
            printf("OCTAVE %s 60-200 BPM: aubio %d of %d right;%s\n", drums ? "drums" : "clicks", aubioRight, cases,
                   aubioWrong.c_str());
        }
    }
}

// Reports the analysers on files without truth (real recordings).
void reportFiles(const std::vector<std::string> &files, bool aubio)
{
    for (const std::string &path : files) {
        Found engine = analyseWithEngine(path);
        printf("FILE %s\n  engine: %zu onsets, %zu beats, tempo %.1f\n", path.c_str(), engine.onsets.size(),
               engine.beats.size(), engine.tempo);
        if (aubio) {
            Found other = analyseWithAubio(path);
            printf("  aubio:  %zu onsets, %zu beats, tempo %.1f\n", other.onsets.size(), other.beats.size(), other.tempo);
            Score agree = score(other.beats, engine.beats, BEAT_TOLERANCE);
            printf("  engine's beats against aubio's: F %.2f\n", agree.f);
        }
    }
}

// The ten-minute song of the cost benchmarks: drums, a melody and a held chord at 120 BPM, in one or
// two channels, as Ogg Vorbis when oggenc is installed (else WAV); its path.
const std::string &tenMinuteSong(int channels)
{
    static std::string paths[2];
    std::string &path = paths[channels - 1];
    if (!path.empty()) {
        return path;
    }
    Song song = silentSong("ten minutes", 600);
    uint32_t seed = 11;
    addDrums(&song, 0, 600, 120, &seed);
    for (double at = 0; at < 600; at += 0.25) {
        addNote(&song, at, 0.25, 220 * pow(2, (int)(at * 4) % 7 / 12.0), 0.05);
    }
    for (double at = 0; at < 600; at += 4) {
        addNote(&song, at, 4, 110, 0.05);
    }
    std::string name = "ten-minutes-" + std::to_string(channels);
    fs::path wav = songDirectory() / (name + ".wav"), ogg = songDirectory() / (name + ".ogg");
    writeWav(song.samples, wav.string(), channels);
    path = system(("oggenc -Q -q 3 -o '" + ogg.string() + "' '" + wav.string() + "' 2>/dev/null").c_str()) == 0
               ? ogg.string()
               : wav.string();
    return path;
}

// Returns the processor time of this process (all its threads) or of its children that have
// ended so far, in seconds.
double processorSeconds(int who)
{
    rusage usage = {};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The engine's whole analysis of the ten-minute song in range(0) channels (its decoding thread
// included), timed by the processor time of the process, as aubio's tools are by theirs.
void BM_EngineAnalysesTenMinutes(benchmark::State &state)
{
    const std::string &path = tenMinuteSong((int)state.range(0));
    for (auto _ : state) {
        double before = processorSeconds(RUSAGE_SELF);
        benchmark::DoNotOptimize(analyseWithEngine(path).tempo);
        state.SetIterationTime(processorSeconds(RUSAGE_SELF) - before);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineAnalysesTenMinutes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

// Times one of aubio's tools on the ten-minute song in range(0) channels by its processor time.
void aubioTool(benchmark::State &state, const char *tool)
{
    if (!haveAubio()) {
        state.SkipWithError("aubio's tools are not installed");
        return;
    }
    const std::string &path = tenMinuteSong((int)state.range(0));
    for (auto _ : state) {
        double before = processorSeconds(RUSAGE_CHILDREN);
        benchmark::DoNotOptimize(readNumbers(std::string(tool) + " -i '" + path + "'").size());
        state.SetIterationTime(processorSeconds(RUSAGE_CHILDREN) - before);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_AubioOnsetTenMinutes(benchmark::State &state)
{
    aubioTool(state, "aubioonset");
}
BENCHMARK(BM_AubioOnsetTenMinutes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_AubioTrackTenMinutes(benchmark::State &state)
{
    aubioTool(state, "aubiotrack");
}
BENCHMARK(BM_AubioTrackTenMinutes)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    fs::create_directories(songDirectory());
    bool aubio = haveAubio(), tables = true;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--cost-only") == 0) {
            tables = false;
        } else if (strncmp(argv[i], "--", 2) != 0) {
            files.push_back(argv[i]);
        }
    }
    if (tables) {
        scoreSongs(aubio);
        scoreOctaves(aubio);
    }
    reportFiles(files, aubio);
    benchRun();
    for (const char *channels : {"1", "2"}) {
        std::string suffix = std::string("/") + channels;
        double engine = benchCost(("BM_EngineAnalysesTenMinutes" + suffix).c_str()).wallNs;
        double onset = benchCost(("BM_AubioOnsetTenMinutes" + suffix).c_str()).wallNs;
        double track = benchCost(("BM_AubioTrackTenMinutes" + suffix).c_str()).wallNs;
        if (engine > 0 && onset > 0 && track > 0) {
            printf("RATIO ten-minute song in %s channel(s), processor time of aubioonset over the engine's whole analysis: "
                   "%.2f (%.0f ms against %.0f ms); aubiotrack's over the engine's: %.2f (%.0f ms); both over the "
                   "engine's: %.2f\n",
                   channels, onset / engine, engine / 1e6, onset / 1e6, track / engine, track / 1e6, (onset + track) / engine);
        }
    }
    std::error_code ignored;
    fs::remove_all(songDirectory(), ignored);
    return 0;
}
