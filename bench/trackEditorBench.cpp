// The track editor's costs: drawing it with 50 tracks of 10,000 keys each on screen, beside the
// timeline overlay of the same tracks; and one key edit in a track of 100,000 keys (set and undone)
// beside a rebuild of that track by one merge of its keys.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "benchSupport.h"
#include "system/datatypes/memory.h"
#include "system/debug/debug.h"
#include "system/graphics/font/font.h"
#include "system/graphics/graphics.h"
#include "system/io/io.h"
#include "system/main.h"
#include "system/player/player.h"
#include "system/player/timeline.h"
#include "system/player/trackEditor.h"
#include "system/rocket/synceditor.h"
#include "system/rocket/trackEdit.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

constexpr int WINDOW_WIDTH = 1280, WINDOW_HEIGHT = 720;
constexpr int SHOWN_TRACKS = 50;      // tracks of the drawing benchmark
constexpr int SHOWN_KEYS = 10000;     // keys of each of them, one a row
constexpr int LARGE_KEYS = 100000;    // keys of the edited track, one every other row

namespace {

// Draws the editor over the tracks, the cursor in the middle of their keys (every row keyed).
void BM_TrackEditorDraw(benchmark::State &state)
{
    for (auto _ : state) {
        trackEditorDraw();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// Draws the timeline overlay of the same tracks, for scale.
void BM_TimelineDraw(benchmark::State &state)
{
    for (auto _ : state) {
        timelineDraw();
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// Sets a key between the keys of the large track and takes it back: two edits through the history.
void BM_KeyEditInLargeTrack(benchmark::State &state)
{
    int track = SHOWN_TRACKS;
    for (auto _ : state) {
        trackEditSetKey(track, LARGE_KEYS + 1, 1.0f);
        trackEditUndo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// Rebuilds the large track with one key more and one less by a merge of all its keys, as a batch of
// edits does: what an edit would cost if it copied the track.
void BM_LargeTrackRebuild(benchmark::State &state)
{
    sync_track *t = syncEditorEditTrackAt(SHOWN_TRACKS);
    track_edit add = {{LARGE_KEYS + 1, 1.0f, KEY_LERP}, 0}, remove = {{LARGE_KEYS + 1, 0.0f, KEY_LERP}, 1};
    for (auto _ : state) {
        sync_apply_edits(t, &add, 1);
        sync_apply_edits(t, &remove, 1);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_TrackEditorDraw);
BENCHMARK(BM_TimelineDraw);
BENCHMARK(BM_KeyEditInLargeTrack);
BENCHMARK(BM_LargeTrackRebuild);

// Makes the tracks: SHOWN_TRACKS of SHOWN_KEYS keys, then the large one.
void makeTracks()
{
    for (int i = 0; i <= SHOWN_TRACKS; i++) {
        std::string name = "track" + std::to_string(i);
        sync_track *t = syncEditorGetTrack(name.c_str());
        int keys = i < SHOWN_TRACKS ? SHOWN_KEYS : LARGE_KEYS;
        int spacing = i < SHOWN_TRACKS ? 1 : 2;
        for (int k = 0; k < keys; k++) {
            track_key key = {k * spacing, (float)((k * 7 + i) % 100) / 10.0f, (key_type)(k % KEY_TYPE_COUNT)};
            sync_insert_key(t, &key);
        }
    }
}

}  // namespace

// Opens a window on a temporary demo folder, makes the tracks, shows the editor, runs, prints the ratios.
int main(int argc, char **argv)
{
    benchInitialize(&argc, argv);
    setVerbose(0);
    systemConnectLayers();
    memoryInit();
    char pattern[] = "/tmp/demoengine-bench-XXXXXX";
    std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/data/sync");
    setToolMode(1);
    setVerbose(0);
    if (setStartPath((root + "/demoengine").c_str()) != 0) {
        return 1;
    }
    windowSetDimensions(WINDOW_WIDTH, WINDOW_HEIGHT);
    setScreenDimensions(WINDOW_WIDTH, WINDOW_HEIGHT);
    if (windowInit() != 0 || windowOpen() != 1) {
        fprintf(stderr, "No OpenGL window.\n");
        return 1;
    }
    fontInit();
    timerInit(-1);
    timerSetBeatsPerMinute(120);
    syncEditorSetRowsPerBeat(4);
    // NOTE: the sync device is made without looking for an editor: tool mode is set after it.
    setToolMode(0);
    syncEditorInit();
    setToolMode(1);
    makeTracks();
    timerPause();
    timerSetTime((float)(SHOWN_KEYS / 2 / 8.0));
    syncEditorUpdate();
    trackEditorToggle();
    timelineToggle();
    benchRun();
    const BenchRatio ratios[] = {
        {"track editor drawing (50 x 10,000 keys) against the timeline overlay", "BM_TrackEditorDraw",
         "BM_TimelineDraw"},
        {"a key edit in 100,000 keys against a rebuild of the track", "BM_KeyEditInLargeTrack",
         "BM_LargeTrackRebuild"},
    };
    benchPrintRatios(ratios, (int)(sizeof(ratios) / sizeof(ratios[0])));
    printf("TRACK EDITOR CPU per frame: %.3f ms\n", benchCost("BM_TrackEditorDraw").cpuNs / 1e6);
    trackEditReset();
    syncEditorDeinit();
    memoryDeinit();
    windowDeinit();
    std::filesystem::remove_all(root);
    return 0;
}
