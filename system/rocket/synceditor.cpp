#include "system/rocket/synceditor.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/io/io.h"
#include "system/rocket/device.h"
#include "system/timer/timer.h"

constexpr int DEFAULT_ROWS_PER_BEAT = 1;
constexpr double REPORTED_ROW_SLACK = 1e-3;  // rows: a clock set to a row from its seconds reports that row

static struct {
    sync_device *device = nullptr;
    int connected = 0;  // the start-up connection succeeded; never cleared
    int rowsPerBeat = DEFAULT_ROWS_PER_BEAT;
    double currentRow = 0.0;  // row of the current frame
    unsigned short port = SYNC_EDITOR_PORT;  // the editor's port for this run
} syncEditor;

// Tells the device whether the demo plays.
static int onQueryPlaying(void *)
{
    return timerIsPaused() ? 0 : 1;
}

// Moves the clock to the editor's row; a paused frame is drawn again.
static void onSetRow(void *, int row)
{
    double seconds = (double)row / syncEditor.rowsPerBeat / timerGetBeatsPerMinute() * 60.0;
    timerSetTime((float)seconds);
    if (timerIsPaused()) {
        engineRequestRedraw();
    }
}

// Brings the clock's pause state to the editor's flag.
static void onPause(void *, int flag)
{
    if ((flag != 0) != (timerIsPaused() != 0)) {
        timerPause();
    }
}

static const sync_callbacks CALLBACKS = {onPause, onSetRow, onQueryPlaying};

// The row as an int, clamped to the range of rows.
static int wholeRow(double row)
{
    if (!(row > (double)INT_MIN)) {
        return INT_MIN;
    }
    return row >= (double)INT_MAX ? INT_MAX : (int)floor(row);
}

// The editor's port from SYNC_EDITOR_PORT_VARIABLE, or SYNC_EDITOR_PORT when it is unset; a value
// that is not a port from 1 to 65535 is named once and the default taken.
static unsigned short editorPort()
{
    const char *text = getenv(SYNC_EDITOR_PORT_VARIABLE);
    if (!text) {
        return SYNC_EDITOR_PORT;
    }
    char *end = nullptr;
    long port = strtol(text, &end, 10);
    if (end == text || *end != '\0' || port < 1 || port > USHRT_MAX) {
        debugLog(LOG_WARNING, "Sync editor port '%s' in %s is not a port from 1 to 65535; using %d", text,
                 SYNC_EDITOR_PORT_VARIABLE, SYNC_EDITOR_PORT);
        return SYNC_EDITOR_PORT;
    }
    return (unsigned short)port;
}

int syncEditorInit()
{
    sync_device_free(syncEditor.device);
    syncEditor.device = nullptr;
    syncEditor.connected = 0;
    syncEditor.currentRow = 0.0;
    char basePath[SYNC_BASE_PATH_SIZE];
    if (snprintf(basePath, sizeof(basePath), "%s%s", getDataPath(), SYNC_TRACK_BASE) >= (int)sizeof(basePath)) {
        debugLog(LOG_ERROR, "Sync track base path '%s%s' is longer than %d characters", getDataPath(),
                 SYNC_TRACK_BASE, SYNC_BASE_PATH_SIZE - 1);
        debugLog(LOG_ERROR, "Failed to initialize GNU Rocket sync device.");
        return -1;
    }
    syncEditor.device = sync_device_new(basePath);
    if (!syncEditor.device) {
        debugLog(LOG_ERROR, "Failed to initialize GNU Rocket sync device.");
        return -1;
    }
    if (!engineToolMode()) {
        return 1;
    }
    syncEditor.port = editorPort();
    if (sync_device_connect(syncEditor.device, SYNC_EDITOR_HOST, syncEditor.port) != 0) {
        debugLog(LOG_WARNING, "Could not connect to GNU Rocket. server:'%s:%d'", SYNC_EDITOR_HOST, syncEditor.port);
        return 1;
    }
    debugLog(LOG_PLAIN, "Connected to GNU Rocket. server:'%s:%d'", SYNC_EDITOR_HOST, syncEditor.port);
    syncEditor.connected = 1;
    sync_device_set_editor_mode(syncEditor.device, 1);
    return 1;
}

void syncEditorUpdate()
{
    syncEditor.currentRow = timerGetCurrentBeat() * syncEditor.rowsPerBeat;
    if (!syncEditor.connected) {
        return;
    }
    unsigned serial = syncEditor.device->edit_serial;
    // NOTE: a lost editor is looked for again without waiting, one attempt a second at most.
    int row = wholeRow(syncEditor.currentRow + REPORTED_ROW_SLACK);
    if (sync_device_update(syncEditor.device, row, &CALLBACKS, nullptr) != 0) {
        sync_device_poll_connection(syncEditor.device, SYNC_EDITOR_HOST, syncEditor.port);
    }
    // NOTE: the pause-and-tune loop: a key the editor changed shows at once on a paused picture.
    if (syncEditor.device->edit_serial != serial && timerIsPaused()) {
        engineRequestRedraw();
    }
    // NOTE: an editor seek moved the clock; this frame's values follow it, so a paused frame shows the new row.
    syncEditor.currentRow = timerGetCurrentBeat() * syncEditor.rowsPerBeat;
}

void syncEditorDeinit()
{
    // NOTE: only the tracks the editor changed are written; the others keep their files.
    if (syncEditor.device && syncEditor.connected) {
        sync_device_save_changed_tracks(syncEditor.device);
    }
    sync_device_free(syncEditor.device);
    syncEditor = {};
}

sync_track *syncEditorGetTrack(const char *name)
{
    if (!name) {
        debugLog(LOG_ERROR, "Sync track asked for without a name");
        return nullptr;
    }
    if (!syncEditor.device) {
        debugLog(LOG_ERROR, "Sync track '%s' asked for before the sync device exists", name);
        return nullptr;
    }
    sync_track *pointer = sync_device_get_track(syncEditor.device, name);
    engineAssert(pointer);
    return pointer;
}

double syncEditorGetTrackCurrentValue(const sync_track *track)
{
    return track ? sync_get_val(track, syncEditor.currentRow) : 0.0;
}

int syncEditorGetTrackCount()
{
    return syncEditor.device ? syncEditor.device->data.num_tracks : 0;
}

const sync_track *syncEditorGetTrackAt(int index)
{
    if (index < 0 || index >= syncEditorGetTrackCount()) {
        return nullptr;
    }
    return syncEditor.device->data.track_list[index];
}

sync_track *syncEditorEditTrackAt(int index)
{
    if (index < 0 || index >= syncEditorGetTrackCount()) {
        return nullptr;
    }
    return syncEditor.device->data.track_list[index];
}

int syncEditorSaveTrack(int index)
{
    sync_track *track = syncEditorEditTrackAt(index);
    return track ? sync_device_save_track(syncEditor.device, track) : -1;
}

const char *syncEditorBasePath()
{
    return syncEditor.device ? syncEditor.device->base_path : "";
}

void syncEditorSetRowsPerBeat(int rowsPerBeat)
{
    if (rowsPerBeat < 1) {
        debugLog(LOG_ERROR, "Rows per beat %d refused: at least 1 row per beat", rowsPerBeat);
        return;
    }
    syncEditor.rowsPerBeat = rowsPerBeat;
}

int syncEditorGetRowsPerBeat()
{
    return syncEditor.rowsPerBeat;
}

int syncEditorIsConnected()
{
    return syncEditor.connected;
}

double syncEditorGetCurrentRow()
{
    return syncEditor.currentRow;
}
