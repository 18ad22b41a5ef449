// Sync costs per frame: reading a track value (rows in order, as a playing demo asks, and random
// rows) against a plain linear scan of the same keys and a binary search from scratch, one sync editor update with nothing
// pending, without an editor and connected to one, and the longest update
// while an editor sends a burst of keys, beside the cost of taking those keys
// one insert at a time.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <string>
#include <vector>

#include <SDL/SDL.h>
#include <benchmark/benchmark.h>

#include "benchSupport.h"
#include "syncTestEditor.h"
#include "system/io/io.h"
#include "system/player/player.h"
#include "system/rocket/device.h"
#include "system/rocket/synceditor.h"
#include "system/rocket/track.h"
#include "system/timer/timer.h"

constexpr int BENCH_KEYS = 10000;     // keys of the measured track
constexpr int ROW_SPACING = 3;        // rows between two keys
constexpr int QUERY_COUNT = 4096;     // fractional rows read in turn, at random
constexpr double PLAY_STEP = 0.27;    // rows between two frames of a demo playing at 60 frames a second

// A track of BENCH_KEYS keys and the rows at which it is read: at random, and in order as a playing demo asks.
struct BenchTrack {
    sync_track track = {(char *)"bench", nullptr, 0};
    std::vector<double> randomRows;
    std::vector<double> playedRows;
    BenchTrack()
    {
        for (int i = 0; i < BENCH_KEYS; i++) {
            track_key key = {i * ROW_SPACING, (float)(i % 17), (key_type)(i % KEY_TYPE_COUNT)};
            sync_insert_key(&track, &key);
        }
        srand(1);
        for (int i = 0; i < QUERY_COUNT; i++) {
            randomRows.push_back((double)(rand() % (BENCH_KEYS * ROW_SPACING)) + 0.25);
        }
        for (double row = 0; row < BENCH_KEYS * ROW_SPACING; row += PLAY_STEP) {
            playedRows.push_back(row);
        }
    }
    ~BenchTrack() { free(track.keys); }
};

// Interpolates from key k0 to the next one, as the track does.
static double interpolateKeys(const track_key *k0, const track_key *k1, double row)
{
    double x = (row - k0->row) / ((double)k1->row - k0->row);
    float d = k1->value - k0->value;
    switch (k0->type) {
    case KEY_HOLD:
        return k0->value;
    case KEY_LERP:
        return k0->value + d * x;
    case KEY_SMOOTHSTEP:
        return k0->value + d * x * x * (3 - 2 * x);
    case KEY_SQUARE:
        return k0->value + d * x * x;
    }
    return 0.0;
}

// The value at a row found by walking the keys from the first one.
static double linearScanValue(const sync_track *t, double row)
{
    int idx = 0;
    while (idx + 1 < t->key_count && t->keys[idx + 1].row <= row) {
        idx++;
    }
    if (idx + 1 >= t->key_count || row < t->keys[0].row) {
        return row < t->keys[0].row ? t->keys[0].value : t->keys[t->key_count - 1].value;
    }
    return interpolateKeys(&t->keys[idx], &t->keys[idx + 1], row);
}

// The value at a row by a binary search from scratch on every call (the look-up before the hint).
static double binarySearchValue(const sync_track *t, double row)
{
    int idx = sync_find_key(t, (int)floor(row));
    idx = idx < 0 ? -idx - 2 : idx;
    if (idx < 0 || idx >= t->key_count - 1) {
        return t->keys[idx < 0 ? 0 : t->key_count - 1].value;
    }
    return interpolateKeys(&t->keys[idx], &t->keys[idx + 1], row);
}

// Reads the track at each row of the list in turn through one look-up.
template <double (*lookUp)(const sync_track *, double)>
static void readRows(benchmark::State &state, bool inOrder)
{
    BenchTrack bench;
    const std::vector<double> &rows = inOrder ? bench.playedRows : bench.randomRows;
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookUp(&bench.track, rows[at]));
        at = at + 1 == rows.size() ? 0 : at + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

static void BM_SyncGetValRowsInOrder(benchmark::State &state)
{
    readRows<sync_get_val>(state, true);
}
BENCHMARK(BM_SyncGetValRowsInOrder);

static void BM_BinarySearchRowsInOrder(benchmark::State &state)
{
    readRows<binarySearchValue>(state, true);
}
BENCHMARK(BM_BinarySearchRowsInOrder);

static void BM_LinearScanRowsInOrder(benchmark::State &state)
{
    readRows<linearScanValue>(state, true);
}
BENCHMARK(BM_LinearScanRowsInOrder);

static void BM_SyncGetValRandomRows(benchmark::State &state)
{
    readRows<sync_get_val>(state, false);
}
BENCHMARK(BM_SyncGetValRandomRows);

static void BM_BinarySearchRandomRows(benchmark::State &state)
{
    readRows<binarySearchValue>(state, false);
}
BENCHMARK(BM_BinarySearchRandomRows);

static void BM_LinearScanRandomRows(benchmark::State &state)
{
    readRows<linearScanValue>(state, false);
}
BENCHMARK(BM_LinearScanRandomRows);

// Puts the clock at 10 s, paused, so that no row changes between updates; track files go to a scratch tree.
static void holdClock()
{
    static char scratch[] = "/tmp/demoengine-bench-XXXXXX";
    static bool made = mkdtemp(scratch) != nullptr;
    if (made) {
        std::string start = std::string(scratch) + "/";
        std::filesystem::create_directories(start + "data/sync");
        setStartPath((start + "demoengine").c_str());
    }
    SDL_Init(SDL_INIT_TIMER);
    timerReset();
    timerInit(-1);
    timerPause();
    timerSetTime(10.0f);
}

// One update without an editor: the row from the clock.
static void BM_SyncEditorUpdatePlayerMode(benchmark::State &state)
{
    holdClock();
    setToolMode(0);
    syncEditorInit();
    for (auto _ : state) {
        syncEditorUpdate();
    }
    syncEditorDeinit();
}
BENCHMARK(BM_SyncEditorUpdatePlayerMode);

// One update connected to an editor that sends nothing, with the row unchanged.
static void BM_SyncEditorUpdateConnectedIdle(benchmark::State &state)
{
    holdClock();
    SyncTestEditor *editor = syncTestEditorStart(SYNC_EDITOR_PORT);
    if (!editor) {
        state.SkipWithError("port 1338 is taken");
        return;
    }
    setToolMode(1);
    syncEditorInit();
    setToolMode(0);
    if (!syncEditorIsConnected()) {
        state.SkipWithError("no connection to the test editor");
    }
    syncEditorGetTrack("bench");
    syncTestEditorWaitRequests(editor, 1, 5000);
    syncEditorUpdate();
    for (auto _ : state) {
        syncEditorUpdate();
    }
    syncEditorDeinit();
    syncTestEditorStop(editor);
}
BENCHMARK(BM_SyncEditorUpdateConnectedIdle);

constexpr int BURST_KEYS = 100000;  // keys of the editor's burst, rows descending

// The set-key messages of the burst to track 0, rows descending so that each key lands before all others.
static std::vector<uint8_t> burstMessages()
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < BURST_KEYS; i++) {
        uint32_t row = (uint32_t)(BURST_KEYS - i), bits;
        float value = (float)i;
        memcpy(&bits, &value, sizeof(bits));
        bytes.push_back(0);
        for (uint32_t word : {0u, row, bits}) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                bytes.push_back((uint8_t)(word >> shift));
            }
        }
        bytes.push_back(1);
    }
    return bytes;
}

// Device updates while the editor sends the burst; the counters give the longest update and their number.
static void BM_KeyBurstLongestUpdate(benchmark::State &state)
{
    std::vector<uint8_t> bytes = burstMessages();
    double longestMs = 0.0;
    int updates = 0;
    for (auto _ : state) {
        SyncTestEditor *editor = syncTestEditorStart(0);
        sync_device *device = sync_device_new("/nonexistent/sync");
        sync_device_set_editor_mode(device, 1);
        if (!editor || sync_device_connect(device, "127.0.0.1", syncTestEditorGetPort(editor)) != 0) {
            state.SkipWithError("no connection to the test editor");
            break;
        }
        sync_track *track = sync_device_get_track(device, "burst");
        syncTestEditorWaitRequests(editor, 1, 5000);
        std::thread sender([editor, &bytes] { syncTestEditorSendRaw(editor, bytes.data(), bytes.size()); });
        updates = 0;
        while (track->key_count < BURST_KEYS) {
            auto begin = std::chrono::steady_clock::now();
            sync_device_update(device, 0, nullptr, nullptr);
            std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
            longestMs = std::max(longestMs, took.count());
            updates++;
        }
        sender.join();
        sync_device_free(device);
        syncTestEditorStop(editor);
    }
    state.counters["longest_update_ms"] = longestMs;
    state.counters["updates"] = updates;
}
BENCHMARK(BM_KeyBurstLongestUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same burst put in one key at a time, each insert moving every key after it.
static void BM_KeyBurstOneInsertAtATime(benchmark::State &state)
{
    for (auto _ : state) {
        sync_track track = {(char *)"burst", nullptr, 0, 0};
        for (int i = 0; i < BURST_KEYS; i++) {
            track_key key = {BURST_KEYS - i, (float)i, KEY_LERP};
            sync_insert_key(&track, &key);
        }
        free(track.keys);
    }
}
BENCHMARK(BM_KeyBurstOneInsertAtATime)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same burst applied in batches of one update's limit.
static void BM_KeyBurstBatchedEdits(benchmark::State &state)
{
    std::vector<track_edit> batch(SYNC_UPDATE_COMMAND_LIMIT);
    for (auto _ : state) {
        sync_track track = {(char *)"burst", nullptr, 0, 0};
        for (int first = 0; first < BURST_KEYS; first += SYNC_UPDATE_COMMAND_LIMIT) {
            int count = std::min(SYNC_UPDATE_COMMAND_LIMIT, BURST_KEYS - first);
            for (int i = 0; i < count; i++) {
                int n = first + count - 1 - i;  // sorted by row within the batch
                batch[i] = {{BURST_KEYS - n, (float)n, KEY_LERP}, 0};
            }
            sync_apply_edits(&track, batch.data(), count);
        }
        free(track.keys);
    }
}
BENCHMARK(BM_KeyBurstBatchedEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

// Runs the benchmarks (five interleaved rounds unless told otherwise) and prints the look-up ratios.
int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    benchRun();
    const BenchRatio ratios[] = {
        {"sync_get_val against a linear scan, rows in order", "BM_SyncGetValRowsInOrder", "BM_LinearScanRowsInOrder"},
        {"sync_get_val against a linear scan, random rows", "BM_SyncGetValRandomRows", "BM_LinearScanRandomRows"},
        {"sync_get_val against a search from scratch, rows in order", "BM_SyncGetValRowsInOrder",
         "BM_BinarySearchRowsInOrder"},
        {"sync_get_val against a search from scratch, random rows", "BM_SyncGetValRandomRows",
         "BM_BinarySearchRandomRows"},
    };
    benchPrintRatios(ratios, (int)(sizeof(ratios) / sizeof(ratios[0])));
    return 0;
}
