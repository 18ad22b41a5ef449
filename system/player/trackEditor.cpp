#include "system/player/trackEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "system/debug/debug.h"
#include "system/debug/engineState.h"
#include "system/io/fileSystem.h"
#include "system/player/trackEditorView.h"
#include "system/rocket/synceditor.h"
#include "system/rocket/trackEdit.h"
#include "system/timer/timer.h"
#include "system/ui/window/window.h"

constexpr int DRAG_PICK_PIXELS = 6;      // a press this close to a key in the curve drags it
constexpr int BOOKMARK_READ_SIZE = 4096;             // bytes read from the bookmark file at a time
constexpr size_t BOOKMARK_FILE_LIMIT = 1 << 20;      // bytes of the bookmark file read at most
constexpr int MAX_ROW = TRACK_EDIT_MAX_ROW;          // the cursor stays within 0 and this

static struct {
    int shown = 0;
    int cursorTrack = 0, cursorRow = 0;
    int selecting = 0;
    int anchorTrack = 0, anchorRow = 0;
    int firstTrack = 0;
    char entry[TRACK_EDITOR_ENTRY_SIZE] = "";
    std::string status;
    int followedRow = INT_MIN;     // the demo row the cursor last followed
    int dragging = 0;              // a key of the curve is being dragged
    int dragRow = 0;
    float dragLow = 0, dragHigh = 1;
    std::vector<int> bookmarks;    // ascending
    int bookmarksLoaded = 0;
    int scriptRefusalLogged = 0;   // syncEditorSetKey outside tool mode said so once
} editor;

// Returns the path of the bookmark file beside the track files.
static std::string bookmarkPath()
{
    return std::string(syncEditorBasePath()) + TRACK_EDITOR_BOOKMARK_SUFFIX;
}

// Reads the bookmark file once: one row a line; other lines are skipped, with one log line.
static void loadBookmarks()
{
    if (editor.bookmarksLoaded || !syncEditorBasePath()[0]) {
        return;
    }
    editor.bookmarksLoaded = 1;
    const char *refusal = nullptr;
    FILE *file = fileOpenRegular(bookmarkPath().c_str(), &refusal);
    if (refusal) {
        debugLog(LOG_ERROR, "Bookmarks '%s' refused: %s", bookmarkPath().c_str(), refusal);
    }
    if (!file) {
        return;
    }
    std::string text;
    char buffer[BOOKMARK_READ_SIZE];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < BOOKMARK_FILE_LIMIT) {
        text.append(buffer, got);
    }
    fclose(file);
    int skipped = trackEditParseBookmarks(text.data(), std::min(text.size(), BOOKMARK_FILE_LIMIT), &editor.bookmarks);
    if (skipped) {
        debugLog(LOG_WARNING, "Bookmark file '%s': %d lines that are no row skipped", bookmarkPath().c_str(), skipped);
    }
}

// Writes the bookmarks through a temporary file and a rename.
static void saveBookmarks()
{
    std::string path = bookmarkPath(), temporary = path + ".tmp";
    FILE *file = fopen(temporary.c_str(), "w");
    int failed = file ? 0 : 1;
    for (size_t i = 0; file && i < editor.bookmarks.size(); i++) {
        failed |= fprintf(file, "%d\n", editor.bookmarks[i]) < 0;
    }
    failed |= file && fclose(file) != 0;
    if (failed || fileReplace(temporary.c_str(), path.c_str()) != 0) {
        debugLog(LOG_ERROR, "Could not write bookmark file '%s'", path.c_str());
        remove(temporary.c_str());
    }
}

// Returns the demo's row by its clock now (a seek this frame included), within 0 and MAX_ROW.
static int demoRowNow()
{
    double row = timerGetCurrentBeat() * syncEditorGetRowsPerBeat() + 1e-3;
    return (int)std::max(0.0, std::min((double)MAX_ROW, floor(row)));
}

// Returns the seconds of one row at the current tempo.
static double secondsPerRow()
{
    return 60.0 / timerGetBeatsPerMinute() / syncEditorGetRowsPerBeat();
}

// Takes the status the edits left, when any.
static void takeStatus()
{
    const char *status = trackEditTakeStatus();
    if (status[0]) {
        editor.status = status;
    }
}

// Fills the view record of this frame.
static TrackEditorView currentView()
{
    TrackEditorView view = {};
    view.cursorTrack = editor.cursorTrack;
    view.cursorRow = editor.cursorRow;
    view.selecting = editor.selecting;
    view.anchorTrack = editor.anchorTrack;
    view.anchorRow = editor.anchorRow;
    view.firstTrack = editor.firstTrack;
    view.entry = editor.entry;
    view.status = editor.status.c_str();
    view.readOnly = syncEditorIsConnected();
    view.changedTracks = trackEditChangedCount();
    view.bookmarks = &editor.bookmarks;
    view.demoRow = syncEditorGetCurrentRow();
    view.rowsPerBeat = syncEditorGetRowsPerBeat();
    view.secondsPerRow = secondsPerRow();
    return view;
}

// Lays the editor out for the window as it is now.
static TrackEditorLayout currentLayout()
{
    TrackEditorView view = currentView();
    TrackEditorLayout layout = trackEditorViewLayout(&view, windowGetWidth(), windowGetHeight());
    editor.firstTrack = layout.firstTrack;
    return layout;
}

// Returns the block the selection covers, or the cursor's cell without one.
static TrackEditBlock selectedBlock()
{
    TrackEditBlock block = {editor.cursorTrack, editor.cursorTrack, editor.cursorRow, editor.cursorRow};
    if (editor.selecting) {
        block.track0 = std::min(editor.anchorTrack, editor.cursorTrack);
        block.track1 = std::max(editor.anchorTrack, editor.cursorTrack);
        block.row0 = std::min(editor.anchorRow, editor.cursorRow);
        block.row1 = std::max(editor.anchorRow, editor.cursorRow);
    }
    return block;
}

// Moves the cursor to a track and row (clamped); seeks the demo there; extend keeps a selection growing.
static void moveCursor(int track, int row, int extend)
{
    int count = syncEditorGetTrackCount();
    if (extend && !editor.selecting) {
        editor.selecting = 1;
        editor.anchorTrack = editor.cursorTrack;
        editor.anchorRow = editor.cursorRow;
    } else if (!extend) {
        editor.selecting = 0;
    }
    editor.entry[0] = '\0';
    editor.cursorTrack = std::max(0, std::min(track, count - 1));
    int moved = std::max(0, std::min(row, MAX_ROW));
    if (moved != editor.cursorRow) {
        editor.cursorRow = moved;
        // NOTE: the music, the timeline and the picture follow, as the seek keys make them.
        timerSetTime((float)(moved * secondsPerRow()));
        editor.followedRow = moved;
    }
    engineRequestRedraw();
}

// Returns the row of the first (or last) key of the cursor's track, or the cursor's row without keys.
static int endKeyRow(int last)
{
    const sync_track *t = syncEditorGetTrackAt(editor.cursorTrack);
    if (!t || t->key_count == 0) {
        return editor.cursorRow;
    }
    return t->keys[last ? t->key_count - 1 : 0].row;
}

// Sets or clears a bookmark on the cursor's row.
static void toggleBookmark()
{
    loadBookmarks();
    auto at = std::lower_bound(editor.bookmarks.begin(), editor.bookmarks.end(), editor.cursorRow);
    if (at != editor.bookmarks.end() && *at == editor.cursorRow) {
        editor.bookmarks.erase(at);
    } else if (editor.bookmarks.size() >= (size_t)TRACK_EDIT_MAX_BOOKMARKS) {
        trackEditSetStatus("bookmark refused: %d bookmarks at most", TRACK_EDIT_MAX_BOOKMARKS);
        return;
    } else {
        editor.bookmarks.insert(at, editor.cursorRow);
    }
    saveBookmarks();
    engineRequestRedraw();
}

// Returns the bookmark before (or after) the cursor's row, or the cursor's row without one.
static int bookmarkBeside(int after)
{
    loadBookmarks();
    if (after) {
        auto at = std::upper_bound(editor.bookmarks.begin(), editor.bookmarks.end(), editor.cursorRow);
        return at == editor.bookmarks.end() ? editor.cursorRow : *at;
    }
    auto at = std::lower_bound(editor.bookmarks.begin(), editor.bookmarks.end(), editor.cursorRow);
    return at == editor.bookmarks.begin() ? editor.cursorRow : *(at - 1);
}

// Saves the changed tracks and says how many.
static void save()
{
    int changed = trackEditChangedCount();
    int saved = trackEditSaveChanged();
    trackEditSetStatus("saved %d of %d changed tracks", saved, changed);
}

// Applies a Ctrl combination; 1 when it was the editor's.
static int controlKey(int character, int shift)
{
    TrackEditBlock block = selectedBlock();
    switch (character) {
    case 'c':
        trackEditSetStatus("copied %d keys", trackEditCopy(&block));
        return 1;
    case 'x':
        trackEditSetStatus("cut %d keys", trackEditCut(&block));
        return 1;
    case 'v':
        trackEditPaste(editor.cursorTrack, editor.cursorRow);
        return 1;
    case 'z':
        if (!(shift ? trackEditRedo() : trackEditUndo())) {
            trackEditSetStatus(shift ? "nothing to redo" : "nothing to undo");
        }
        return 1;
    case 's':
        save();
        return 1;
    }
    return 0;
}

// Adds a typed character to the entry; 1 when it belongs to a number.
static int typeCharacter(int character)
{
    if (!strchr("0123456789.-e", character)) {
        return 0;
    }
    size_t length = strlen(editor.entry);
    if (length + 1 < sizeof(editor.entry)) {
        editor.entry[length] = (char)character;
        editor.entry[length + 1] = '\0';
    }
    return 1;
}

// Applies a character key without Ctrl; 1 when the editor used it.
static int characterKey(int character, int shift)
{
    if (editor.entry[0] == '\0' && character == 'i') {
        trackEditCycleType(editor.cursorTrack, editor.cursorRow);
        return 1;
    }
    if (editor.entry[0] == '\0' && character == 'b') {
        toggleBookmark();
        return 1;
    }
    if (character == '[' || character == ']') {
        moveCursor(editor.cursorTrack, bookmarkBeside(character == ']'), 0);
        return 1;
    }
    (void)shift;
    return typeCharacter(character);
}

// Applies + or - : a step on the selection, or a minus sign typed.
static int stepKey(int sign, int shift)
{
    if (editor.selecting) {
        TrackEditBlock block = selectedBlock();
        trackEditStep(&block, (float)sign * (shift ? TRACK_EDITOR_BIG_STEP : TRACK_EDITOR_STEP));
        return 1;
    }
    return sign < 0 ? typeCharacter('-') : 1;
}

// Applies a key that moves the cursor; 1 when it was one.
static int moveKey(TrackEditorKey key, int shift)
{
    int bar = syncEditorGetRowsPerBeat() * TRACK_EDITOR_BEATS_PER_BAR;
    int track = editor.cursorTrack, row = editor.cursorRow;
    switch (key) {
    case TRACK_EDITOR_KEY_UP: row -= 1; break;
    case TRACK_EDITOR_KEY_DOWN: row += 1; break;
    case TRACK_EDITOR_KEY_PAGE_UP: row -= bar; break;
    case TRACK_EDITOR_KEY_PAGE_DOWN: row += bar; break;
    case TRACK_EDITOR_KEY_LEFT: track -= 1; break;
    case TRACK_EDITOR_KEY_RIGHT: track += 1; break;
    case TRACK_EDITOR_KEY_HOME: row = endKeyRow(0); break;
    case TRACK_EDITOR_KEY_END: row = endKeyRow(1); break;
    default: return 0;
    }
    moveCursor(track, row, shift);
    return 1;
}

// Applies Enter, Escape, Delete, Backspace and Space; 1 when the editor used the key.
static int commandKey(TrackEditorKey key)
{
    switch (key) {
    case TRACK_EDITOR_KEY_ENTER:
        if (editor.entry[0]) {
            trackEditEnterKey(editor.cursorTrack, editor.cursorRow, editor.entry);
            editor.entry[0] = '\0';
        }
        return 1;
    case TRACK_EDITOR_KEY_ESCAPE:
        if (!editor.entry[0]) {
            return 0;
        }
        editor.entry[0] = '\0';
        return 1;
    case TRACK_EDITOR_KEY_BACKSPACE:
        if (editor.entry[0]) {
            editor.entry[strlen(editor.entry) - 1] = '\0';
        }
        return 1;
    case TRACK_EDITOR_KEY_DELETE: {
        TrackEditBlock block = selectedBlock();
        trackEditDelete(&block);
        return 1;
    }
    case TRACK_EDITOR_KEY_SPACE:
        timerPause();
        return 1;
    default:
        return 0;
    }
}

int trackEditorKey(TrackEditorKey key, int character, int shift, int ctrl)
{
    if (!editor.shown) {
        return 0;
    }
    int used = 0;
    if (ctrl) {
        used = key == TRACK_EDITOR_KEY_CHARACTER && controlKey(character, shift);
    } else if (key == TRACK_EDITOR_KEY_CHARACTER) {
        used = characterKey(character, shift);
    } else if (key == TRACK_EDITOR_KEY_PLUS || key == TRACK_EDITOR_KEY_MINUS) {
        used = stepKey(key == TRACK_EDITOR_KEY_PLUS ? 1 : -1, shift);
    } else {
        used = moveKey(key, shift) || commandKey(key);
    }
    takeStatus();
    if (used) {
        engineRequestRedraw();
    }
    return used;
}

// Starts dragging the key of the cursor's track nearest x in the curve; 1 when one was close enough.
static int startDrag(const TrackEditorLayout *layout, int x)
{
    const sync_track *t = syncEditorGetTrackAt(editor.cursorTrack);
    if (!t || syncEditorIsConnected()) {
        return 0;
    }
    int at = sync_find_key(t, layout->topRow);
    for (at = at < 0 ? -at - 1 : at; at < t->key_count && t->keys[at].row < layout->topRow + layout->rows; at++) {
        if (abs(trackEditorViewCurveX(layout, t->keys[at].row) - x) <= DRAG_PICK_PIXELS) {
            editor.dragging = 1;
            editor.dragRow = t->keys[at].row;
            trackEditorViewCurveRange(editor.cursorTrack, layout, &editor.dragLow, &editor.dragHigh);
            trackEditBeginGroup();
            return 1;
        }
    }
    return 0;
}

int trackEditorMouseDown(int button, int x, int y)
{
    if (!editor.shown) {
        return 0;
    }
    TrackEditorLayout layout = currentLayout();
    int beat = syncEditorGetRowsPerBeat();
    if (button == 4 || button == 5) {
        moveCursor(editor.cursorTrack, editor.cursorRow + (button == 4 ? -beat : beat), 0);
        return 1;
    }
    if (button != 1) {
        return 0;
    }
    if (y >= layout.curveTop && y < layout.curveBottom) {
        return startDrag(&layout, x);
    }
    int gridBottom = layout.gridTop + layout.rows * TRACK_EDITOR_ROW_HEIGHT;
    if (y < layout.gridTop || y >= gridBottom || x < layout.gridLeft) {
        return 0;
    }
    int track = layout.firstTrack + (x - layout.gridLeft) / TRACK_EDITOR_COLUMN_WIDTH;
    if (track >= layout.firstTrack + layout.columns || track >= syncEditorGetTrackCount()) {
        return 0;
    }
    moveCursor(track, layout.topRow + (y - layout.gridTop) / TRACK_EDITOR_ROW_HEIGHT, 0);
    return 1;
}

void trackEditorMouseMove(int x, int y)
{
    (void)x;
    if (!editor.dragging) {
        return;
    }
    TrackEditorLayout layout = currentLayout();
    float fraction = (float)(layout.curveBottom - 1 - y) / (float)std::max(1, layout.curveBottom - 1 - layout.curveTop);
    float value = editor.dragLow + fraction * (editor.dragHigh - editor.dragLow);
    trackEditSetKey(editor.cursorTrack, editor.dragRow, value);
    takeStatus();
    engineRequestRedraw();
}

void trackEditorMouseUp()
{
    if (editor.dragging) {
        editor.dragging = 0;
        trackEditEndGroup();
    }
}

void trackEditorDraw()
{
    if (!editor.shown) {
        return;
    }
    loadBookmarks();
    // NOTE: the cursor follows the demo's row when the clock moves it (playing, or a seek elsewhere);
    // a cursor moved here seeks the demo, so the two never pull apart.
    int demoRow = demoRowNow();
    if (demoRow != editor.followedRow) {
        editor.cursorRow = demoRow;
        editor.followedRow = demoRow;
    }
    takeStatus();
    TrackEditorLayout layout = currentLayout();
    TrackEditorView view = currentView();
    trackEditorViewDraw(&view, &layout);
}

void trackEditorReset()
{
    editor.shown = 0;
    editor.cursorTrack = editor.cursorRow = 0;
    editor.selecting = editor.dragging = 0;
    editor.firstTrack = 0;
    editor.entry[0] = '\0';
    editor.status.clear();
    editor.followedRow = INT_MIN;
    editor.bookmarks.clear();
    editor.bookmarksLoaded = 0;
    editor.scriptRefusalLogged = 0;
}

void trackEditorToggle()
{
    editor.shown = !editor.shown;
    if (editor.shown) {
        editor.cursorRow = editor.followedRow = demoRowNow();
    }
    debugLog(LOG_PLAIN, editor.shown ? "Track editor shown" : "Track editor hidden");
    engineRequestRedraw();
}

int trackEditorIsShown()
{
    return editor.shown;
}

int trackEditorSetKeyAtCurrentRow(const sync_track *track, double value)
{
    if (!engineToolMode()) {
        if (!editor.scriptRefusalLogged) {
            debugLog(LOG_WARNING, "syncEditorSetKey ignored: keys are set in tool mode only");
            editor.scriptRefusalLogged = 1;
        }
        return -1;
    }
    for (int index = 0; index < syncEditorGetTrackCount(); index++) {
        if (syncEditorGetTrackAt(index) == track) {
            int result = trackEditSetKey(index, demoRowNow(), (float)value);
            takeStatus();
            engineRequestRedraw();
            return result;
        }
    }
    return -1;
}

const int *trackEditorBookmarks(int *count)
{
    loadBookmarks();
    *count = (int)editor.bookmarks.size();
    return editor.bookmarks.data();
}

void trackEditorDeinit()
{
    int changed = trackEditChangedCount();
    if (changed > 0) {
        int saved = trackEditSaveChanged();
        debugLog(LOG_PLAIN, "Track editor: saved %d of %d changed tracks on quitting", saved, changed);
    }
    trackEditReset();
}
