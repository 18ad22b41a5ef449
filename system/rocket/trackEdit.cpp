#include "system/rocket/trackEdit.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "system/debug/debug.h"
#include "system/rocket/synceditor.h"

// One key's change: what the row held before and after (a key or none).
struct KeyChange {
    int track;
    int32_t row;
    int hadBefore, hasAfter;
    track_key before, after;
};

typedef std::vector<KeyChange> EditStep;

// A key of the clipboard, its track and row relative to the copied block's first.
struct ClipKey {
    int track;
    track_key key;
};

static struct {
    std::deque<EditStep> undo;    // oldest first, at most TRACK_EDIT_UNDO_STEPS
    std::deque<EditStep> redo;    // the last undone on the back
    size_t undoKeys = 0;          // key changes held in undo
    std::vector<char> changed;    // per track: edits not yet saved
    std::vector<ClipKey> clipboard;
    int clipTracks = 0;           // tracks the copied block spanned
    int grouping = 0;             // edits join the step on the back of undo
    int groupOpen = 0;            // the group has its step on the back of undo
    char status[TRACK_EDIT_STATUS_SIZE] = "";
} edit;

void trackEditSetStatus(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(edit.status, sizeof(edit.status), format, args);
    va_end(args);
    debugLog(LOG_PLAIN, "Track editor: %s", edit.status);
}

const char *trackEditTakeStatus()
{
    static char taken[TRACK_EDIT_STATUS_SIZE];
    snprintf(taken, sizeof(taken), "%s", edit.status);
    edit.status[0] = '\0';
    return taken;
}

void trackEditReset()
{
    edit.undo.clear();
    edit.redo.clear();
    edit.undoKeys = 0;
    edit.changed.clear();
    edit.clipboard.clear();
    edit.clipTracks = 0;
    edit.grouping = edit.groupOpen = 0;
    edit.status[0] = '\0';
}

// Returns 1 (with a status) when an outside editor owns the keys.
static int readOnly()
{
    if (syncEditorIsConnected()) {
        trackEditSetStatus("read-only: the outside editor owns the keys");
        return 1;
    }
    return 0;
}

// Marks a track as changed since its last save.
static void markChanged(sync_track *t, int track, int deleted)
{
    if ((int)edit.changed.size() <= track) {
        edit.changed.resize((size_t)track + 1, 0);
    }
    edit.changed[(size_t)track] = 1;
    t->edits |= deleted ? TRACK_KEY_DELETED : TRACK_KEY_SET;
}

// Puts a row of a track in a state: the key, or none; 0, or -1 when the track can't grow.
static int putRow(int track, int32_t row, int has, const track_key *key)
{
    sync_track *t = syncEditorEditTrackAt(track);
    if (!t) {
        return -1;
    }
    if (has) {
        if (sync_insert_key(t, key) != 0) {
            trackEditSetStatus("track '%s' can't take another key", t->name);
            return -1;
        }
    } else {
        sync_del_key(t, row);
    }
    markChanged(t, track, !has);
    return 0;
}

// Drops the oldest undo steps until the bounds hold.
static void trimUndo()
{
    while (edit.undo.size() > (size_t)TRACK_EDIT_UNDO_STEPS ||
           (edit.undoKeys > TRACK_EDIT_UNDO_KEYS && edit.undo.size() > 1)) {
        edit.undoKeys -= edit.undo.front().size();
        edit.undo.pop_front();
    }
}

// Applies changes to the tracks and records them as one undo step (joined to an open group).
static int commit(const EditStep &step)
{
    if (step.empty()) {
        return 0;
    }
    EditStep done;
    for (const KeyChange &change : step) {
        if (putRow(change.track, change.row, change.hasAfter, &change.after) == 0) {
            done.push_back(change);
        }
    }
    if (done.empty()) {
        return 0;
    }
    edit.redo.clear();
    if (edit.grouping && edit.groupOpen) {
        edit.undo.back().insert(edit.undo.back().end(), done.begin(), done.end());
    } else {
        edit.undo.push_back(done);
        edit.groupOpen = edit.grouping;
    }
    edit.undoKeys += done.size();
    trimUndo();
    return (int)done.size();
}

// The change that sets a row of a track to a key (has) or to none.
static KeyChange changeOf(const sync_track *t, int track, int32_t row, int has, const track_key &key)
{
    KeyChange change = {track, row, 0, has, {row, 0.0f, KEY_LERP}, key};
    int at = sync_find_key(t, row);
    if (at >= 0) {
        change.hadBefore = 1;
        change.before = t->keys[at];
    }
    return change;
}

int trackEditSetKey(int track, int row, float value)
{
    const sync_track *t = syncEditorGetTrackAt(track);
    if (!t || readOnly()) {
        return -1;
    }
    if (!std::isfinite(value)) {
        trackEditSetStatus("%g refused: not a finite number", (double)value);
        return -1;
    }
    track_key key = {row, value, KEY_LERP};
    int at = sync_find_key(t, row);
    if (at >= 0) {
        key.type = t->keys[at].type;
    } else if (-at - 1 > 0) {
        key.type = t->keys[-at - 2].type;
    }
    return commit({changeOf(t, track, row, 1, key)}) > 0 ? 0 : -1;
}

int trackEditEnterKey(int track, int row, const char *text)
{
    char *end = nullptr;
    double parsed = strtod(text, &end);
    float value = (float)parsed;
    if (end == text || *end != '\0' || !std::isfinite(parsed) || !std::isfinite(value)) {
        trackEditSetStatus("'%s' refused: not a finite number", text);
        return -1;
    }
    return trackEditSetKey(track, row, value);
}

// Collects the changes that delete the keys of a block.
static EditStep deletions(const TrackEditBlock *block)
{
    EditStep step;
    for (int track = block->track0; track <= block->track1; track++) {
        const sync_track *t = syncEditorGetTrackAt(track);
        if (!t) {
            continue;
        }
        int at = sync_find_key(t, block->row0);
        for (at = at < 0 ? -at - 1 : at; at < t->key_count && t->keys[at].row <= block->row1; at++) {
            KeyChange change = {track, t->keys[at].row, 1, 0, t->keys[at], t->keys[at]};
            step.push_back(change);
        }
    }
    return step;
}

int trackEditDelete(const TrackEditBlock *block)
{
    if (readOnly()) {
        return 0;
    }
    return commit(deletions(block));
}

int trackEditCycleType(int track, int row)
{
    static const key_type NEXT[KEY_TYPE_COUNT] = {KEY_LERP, KEY_SMOOTHSTEP, KEY_SQUARE, KEY_HOLD};
    const sync_track *t = syncEditorGetTrackAt(track);
    if (!t || readOnly()) {
        return -1;
    }
    int at = sync_find_key(t, row);
    at = at >= 0 ? at : -at - 2;
    if (at < 0) {
        trackEditSetStatus("no key at or above row %d", row);
        return -1;
    }
    track_key key = t->keys[at];
    key.type = NEXT[key.type];
    return commit({changeOf(t, track, key.row, 1, key)}) > 0 ? 0 : -1;
}

int trackEditCopy(const TrackEditBlock *block)
{
    std::vector<ClipKey> copied;
    for (int track = block->track0; track <= block->track1; track++) {
        const sync_track *t = syncEditorGetTrackAt(track);
        int at = t ? sync_find_key(t, block->row0) : 0;
        for (at = at < 0 ? -at - 1 : at; t && at < t->key_count && t->keys[at].row <= block->row1; at++) {
            if (copied.size() >= TRACK_EDIT_CLIPBOARD_KEYS) {
                trackEditSetStatus("copy cut at %zu keys", TRACK_EDIT_CLIPBOARD_KEYS);
                track = block->track1;
                break;
            }
            track_key key = t->keys[at];
            key.row -= block->row0;
            copied.push_back({track - block->track0, key});
        }
    }
    edit.clipboard.swap(copied);
    edit.clipTracks = block->track1 - block->track0 + 1;
    // NOTE: the block's rows with no key are pasted as rows cleared, so the height is kept in a marker.
    edit.clipboard.push_back({-1, {block->row1 - block->row0, 0.0f, KEY_HOLD}});
    return (int)edit.clipboard.size() - 1;
}

int trackEditCut(const TrackEditBlock *block)
{
    if (readOnly()) {
        return 0;
    }
    trackEditCopy(block);
    return commit(deletions(block));
}

int trackEditPaste(int track, int row)
{
    if (edit.clipboard.empty() || readOnly()) {
        return -1;
    }
    int count = syncEditorGetTrackCount();
    int lastTrack = track + edit.clipTracks - 1;
    if (lastTrack >= count) {
        trackEditSetStatus("paste cut at the last track: %d of %d tracks pasted", count - track, edit.clipTracks);
        lastTrack = count - 1;
    }
    int height = edit.clipboard.back().key.row;
    TrackEditBlock cleared = {track, lastTrack, row, row + height};
    EditStep step = deletions(&cleared);
    int pasted = 0;
    for (size_t i = 0; i + 1 < edit.clipboard.size(); i++) {
        const ClipKey &clip = edit.clipboard[i];
        const sync_track *t = syncEditorGetTrackAt(track + clip.track);
        if (!t || track + clip.track > lastTrack) {
            continue;
        }
        track_key key = clip.key;
        key.row += row;
        KeyChange change = changeOf(t, track + clip.track, key.row, 1, key);
        // NOTE: a key that replaces one the clearing removed takes over its change.
        for (KeyChange &earlier : step) {
            if (earlier.track == change.track && earlier.row == change.row) {
                earlier.hasAfter = 1;
                earlier.after = key;
                change.track = -1;
                break;
            }
        }
        if (change.track >= 0) {
            step.push_back(change);
        }
        pasted++;
    }
    commit(step);
    return pasted;
}

int trackEditStep(const TrackEditBlock *block, float delta)
{
    if (readOnly()) {
        return 0;
    }
    EditStep step = deletions(block);
    for (KeyChange &change : step) {
        change.hasAfter = 1;
        change.after.value += delta;
    }
    return commit(step);
}

void trackEditBeginGroup()
{
    edit.grouping = 1;
    edit.groupOpen = 0;
}

void trackEditEndGroup()
{
    edit.grouping = edit.groupOpen = 0;
}

// Puts every change of a step back to before (undo) or after (redo), in the order that restores it.
static void replay(const EditStep &step, int forward)
{
    for (size_t i = 0; i < step.size(); i++) {
        const KeyChange &change = forward ? step[i] : step[step.size() - 1 - i];
        if (forward) {
            putRow(change.track, change.row, change.hasAfter, &change.after);
        } else {
            putRow(change.track, change.row, change.hadBefore, &change.before);
        }
    }
}

int trackEditUndo()
{
    if (edit.undo.empty() || readOnly()) {
        return 0;
    }
    trackEditEndGroup();
    replay(edit.undo.back(), 0);
    edit.undoKeys -= edit.undo.back().size();
    edit.redo.push_back(std::move(edit.undo.back()));
    edit.undo.pop_back();
    return 1;
}

int trackEditRedo()
{
    if (edit.redo.empty() || readOnly()) {
        return 0;
    }
    replay(edit.redo.back(), 1);
    edit.undoKeys += edit.redo.back().size();
    edit.undo.push_back(std::move(edit.redo.back()));
    edit.redo.pop_back();
    trimUndo();
    return 1;
}

int trackEditUndoDepth()
{
    return (int)edit.undo.size();
}

int trackEditIsChanged(int track)
{
    return track >= 0 && track < (int)edit.changed.size() && edit.changed[(size_t)track];
}

int trackEditChangedCount()
{
    int count = 0;
    for (char changed : edit.changed) {
        count += changed ? 1 : 0;
    }
    return count;
}

int trackEditSaveChanged()
{
    int saved = 0;
    for (size_t track = 0; track < edit.changed.size(); track++) {
        if (edit.changed[track] && syncEditorSaveTrack((int)track) == 0) {
            edit.changed[track] = 0;
            saved++;
        }
    }
    return saved;
}

// Reads one line as a row; 1 when it is a whole number within the rows, with nothing after it but
// a carriage return.
static int parseRow(const std::string &line, int *row)
{
    size_t end = line.size();
    if (end > 0 && line[end - 1] == '\r') {
        end--;
    }
    if (end == 0 || end > 10) {
        return 0;
    }
    long long value = 0;
    for (size_t i = 0; i < end; i++) {
        if (line[i] < '0' || line[i] > '9') {
            return 0;
        }
        value = value * 10 + (line[i] - '0');
    }
    if (value > TRACK_EDIT_MAX_ROW) {
        return 0;
    }
    *row = (int)value;
    return 1;
}

int trackEditParseBookmarks(const char *text, size_t size, std::vector<int> *rows)
{
    rows->clear();
    int skipped = 0;
    size_t at = 0;
    while (at < size) {
        size_t end = at;
        while (end < size && text[end] != '\n') {
            end++;
        }
        std::string line(text + at, end - at);
        int row = 0;
        if (line.empty() || line == "\r") {
            // NOTE: blank lines are allowed and say nothing.
        } else if (!parseRow(line, &row) || rows->size() >= (size_t)TRACK_EDIT_MAX_BOOKMARKS) {
            skipped++;
        } else {
            rows->push_back(row);
        }
        at = end + 1;
    }
    std::sort(rows->begin(), rows->end());
    rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
    return skipped;
}
