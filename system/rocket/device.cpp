#include "system/rocket/device.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "system/debug/debug.h"

constexpr char CLIENT_GREETING[] = "hello, synctracker!";  // sent, without terminator
constexpr char SERVER_GREETING[] = "hello, demo!";         // expected back
static_assert(sizeof(SERVER_GREETING) - 1 == SYNC_GREETING_SIZE, "the greeting fits its buffer");
constexpr int CONNECT_WAIT_STEP_MS = 10;  // start-up connect: longest single wait for the socket

// Command bytes of the wire protocol.
constexpr unsigned char SET_KEY = 0;
constexpr unsigned char DELETE_KEY = 1;
constexpr unsigned char GET_TRACK = 2;
constexpr unsigned char SET_ROW = 3;
constexpr unsigned char PAUSE = 4;
constexpr unsigned char SAVE_TRACKS = 5;

// Bytes of each editor command, command byte included; 0 for bytes that are no command.
static const size_t COMMAND_SIZES[] = {
    1 + 4 + 4 + 4 + 1,  // set key: track, row, value, type
    1 + 4 + 4,          // delete key: track, row
    0,                  // get track goes only to the editor
    1 + 4,              // set row: row
    1 + 1,              // pause: flag
    1,                  // save tracks
};
static_assert(sizeof(COMMAND_SIZES) / sizeof(COMMAND_SIZES[0]) == SAVE_TRACKS + 1, "a size for every command");

// One key edit on its way to a track.
struct PendingEdit {
    uint32_t track;    // wire number of the track
    track_edit edit;
};

struct sync_edit_batch {
    std::vector<PendingEdit> edits;                  // in arrival order
    std::unordered_map<uint64_t, size_t> latest;     // track and row -> index of its last edit
};

// Milliseconds of a clock that never goes back.
static long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The batch key of a track's row.
static uint64_t editKey(uint32_t track, int32_t row)
{
    return (uint64_t)track << 32 | (uint32_t)row;
}

// Reads a big-endian 32-bit word.
static uint32_t readNetworkWord(const unsigned char *bytes)
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | (uint32_t)bytes[3];
}

// Writes a big-endian 32-bit word.
static void writeNetworkWord(unsigned char *bytes, uint32_t word)
{
    for (int i = 0; i < 4; i++) {
        bytes[i] = (unsigned char)(word >> (24 - 8 * i));
    }
}

sync_device *sync_device_new(const char *base_path)
{
    sync_device *d = (sync_device *)calloc(1, sizeof(sync_device));
    if (!d) {
        return nullptr;
    }
    d->base_path = strdup(base_path);
    if (!d->base_path) {
        free(d);
        return nullptr;
    }
    d->batch = new (std::nothrow) sync_edit_batch;
    if (!d->batch) {
        free(d->base_path);
        free(d);
        return nullptr;
    }
    d->last_row = -1;
    d->socket_fd = SYNC_SOCKET_NONE;
    d->link = SYNC_LINK_DOWN;
    d->link_started_ms = -1;
    d->io_cb = sync_stdio_callbacks();
    return d;
}

// Applies the batch of key edits to their tracks in one pass per track; 0, or -1 when a track
// can't take them (logged).
static int applyEdits(sync_device *d)
{
    sync_edit_batch *batch = d->batch;
    std::vector<PendingEdit> last;
    last.reserve(batch->latest.size());
    for (const auto &entry : batch->latest) {
        last.push_back(batch->edits[entry.second]);
    }
    batch->edits.clear();
    batch->latest.clear();
    std::sort(last.begin(), last.end(), [](const PendingEdit &a, const PendingEdit &b) {
        return a.track != b.track ? a.track < b.track : a.edit.key.row < b.edit.key.row;
    });
    std::vector<track_edit> edits;
    int failed = 0;
    if (!last.empty()) {
        d->edit_serial++;
    }
    for (size_t at = 0; at < last.size();) {
        uint32_t track = last[at].track;
        edits.clear();
        for (; at < last.size() && last[at].track == track; at++) {
            edits.push_back(last[at].edit);
        }
        sync_track *t = d->data.track_list[track];
        if (sync_apply_edits(t, edits.data(), (int)edits.size()) != 0) {
            debugLog(LOG_ERROR, "Editor key edits refused: track '%s' can't take %zu more keys beside its %d",
                     t->name, edits.size(), t->key_count);
            failed = -1;
        }
    }
    return failed;
}

// Closes the connection and forgets any half-read command; edits that arrived before are applied.
static void closeConnection(sync_device *d)
{
    applyEdits(d);
    if (d->socket_fd != SYNC_SOCKET_NONE) {
        sync_socket_close(d->socket_fd);
    }
    d->socket_fd = SYNC_SOCKET_NONE;
    d->link = SYNC_LINK_DOWN;
    d->input_used = 0;
    d->greeting_used = 0;
}

void sync_device_free(sync_device *d)
{
    if (!d) {
        return;
    }
    closeConnection(d);
    for (int i = 0; i < d->data.num_tracks; i++) {
        handleRelease(d->data.track_list[i]->handle);
        free(d->data.track_list[i]->name);
        free(d->data.track_list[i]->keys);
        free(d->data.track_list[i]);
    }
    free(d->data.track_list);
    free(d->base_path);
    delete d->batch;
    free(d);
}

void sync_device_set_editor_mode(sync_device *d, int on)
{
    d->editor_mode = on;
}

// Index of the track of that name, or -1.
static int find_track(const sync_device *d, const char *name)
{
    for (int i = 0; i < d->data.num_tracks; i++) {
        if (strcmp(d->data.track_list[i]->name, name) == 0) {
            return i;
        }
    }
    return -1;
}

// Appends a new empty track of that name.
static sync_track *create_track(sync_device *d, const char *name)
{
    engineAssert(find_track(d, name) < 0);
    sync_track *t = (sync_track *)calloc(1, sizeof(sync_track));
    engineAssert(t);
    t->name = strdup(name);
    engineAssert(t->name);
    t->handle = handleCreate(KIND_SYNC_TRACK, t);
    size_t count = (size_t)d->data.num_tracks + 1;
    sync_track **list = (sync_track **)realloc(d->data.track_list, sizeof(sync_track *) * count);
    engineAssert(list);
    d->data.track_list = list;
    d->data.track_list[d->data.num_tracks++] = t;
    return t;
}

sync_track *sync_device_get_track(sync_device *d, const char *name)
{
    engineAssert(name);
    int idx = find_track(d, name);
    if (idx >= 0) {
        return d->data.track_list[idx];
    }
    sync_track *t = create_track(d, name);
    get_track_data_editor(d, t);
    return t;
}

// Reads a track from its file.
static int readTrackFile(sync_device *d, sync_track *t)
{
    char path[TRACK_PATH_SIZE];
    if (sync_track_file_path(path, d->base_path, t->name) != 0) {
        debugLog(LOG_ERROR, "Track file path of track '%s' is longer than %d characters", t->name,
                 TRACK_PATH_SIZE - 1);
        return -1;
    }
    return sync_track_load(t, path, d->io_cb);
}

// Sends one whole message; on failure the connection is closed.
static int sendMessage(sync_device *d, const void *message, size_t size)
{
    if (d->socket_fd == SYNC_SOCKET_NONE || sync_socket_send(d->socket_fd, message, size) != 0) {
        closeConnection(d);
        return -1;
    }
    return 0;
}

int get_track_data_editor(sync_device *d, sync_track *t)
{
    if (!d->editor_mode) {
        return readTrackFile(d, t);
    }
    if (d->link != SYNC_LINK_UP) {
        // NOTE: every track is asked for once the connection is greeted.
        return -1;
    }
    size_t length = strlen(t->name);
    engineAssert(length <= 4294967295U);
    std::vector<unsigned char> message(1 + 4 + length);
    message[0] = GET_TRACK;
    writeNetworkWord(&message[1], (uint32_t)length);
    memcpy(&message[5], t->name, length);
    return sendMessage(d, message.data(), message.size());
}

// Once greeted: every track is emptied and asked of the editor again; 0, or -1 when a request fails.
static int startSession(sync_device *d)
{
    d->link = SYNC_LINK_UP;
    // NOTE: a new editor learns the row at the next report.
    d->last_row = -1;
    // NOTE: what the editor changed before the link dropped stays marked, so a deletion made
    // then still reaches the file.
    for (int i = 0; i < d->data.num_tracks; i++) {
        sync_clear_keys(d->data.track_list[i]);
    }
    for (int i = 0; i < d->data.num_tracks; i++) {
        if (get_track_data_editor(d, d->data.track_list[i]) != 0) {
            closeConnection(d);
            return -1;
        }
    }
    return 0;
}

// Starts a connection attempt; the state reached.
static sync_link_state beginAttempt(sync_device *d, const char *host, unsigned short port)
{
    closeConnection(d);
    d->link_started_ms = nowMs();
    d->socket_fd = sync_socket_begin_connect(host, port);
    d->link = d->socket_fd == SYNC_SOCKET_NONE ? SYNC_LINK_DOWN : SYNC_LINK_CONNECTING;
    return d->link;
}

// Sends our greeting once the TCP connection is made; the state reached.
static sync_link_state advanceConnecting(sync_device *d)
{
    int done = sync_socket_connect_done(d->socket_fd);
    if (done == 0) {
        return d->link;
    }
    if (done < 0 || sync_socket_send(d->socket_fd, CLIENT_GREETING, sizeof(CLIENT_GREETING) - 1) != 0) {
        closeConnection(d);
        return d->link;
    }
    d->link = SYNC_LINK_GREETING;
    return d->link;
}

// Reads what has arrived of the editor's greeting, never more; the state reached.
static sync_link_state advanceGreeting(sync_device *d)
{
    int received = sync_socket_receive(d->socket_fd, &d->greeting[d->greeting_used],
                                       SYNC_GREETING_SIZE - d->greeting_used);
    if (received < 0) {
        closeConnection(d);
        return d->link;
    }
    d->greeting_used += (size_t)received;
    if (d->greeting_used < SYNC_GREETING_SIZE) {
        return d->link;
    }
    if (memcmp(d->greeting, SERVER_GREETING, SYNC_GREETING_SIZE) != 0) {
        closeConnection(d);
        return d->link;
    }
    startSession(d);
    return d->link;
}

sync_link_state sync_device_poll_connection(sync_device *d, const char *host, unsigned short port)
{
    long long now = nowMs();
    if (d->link == SYNC_LINK_DOWN) {
        if (d->link_started_ms >= 0 && now - d->link_started_ms < SYNC_RETRY_INTERVAL_MS) {
            return d->link;
        }
        beginAttempt(d, host, port);
    } else if (d->link != SYNC_LINK_UP && now - d->link_started_ms >= SYNC_GREETING_TIMEOUT_MS) {
        closeConnection(d);
        return d->link;
    }
    if (d->link == SYNC_LINK_CONNECTING) {
        advanceConnecting(d);
    }
    if (d->link == SYNC_LINK_GREETING) {
        advanceGreeting(d);
    }
    return d->link;
}

int sync_device_connect(sync_device *d, const char *host, unsigned short port)
{
    beginAttempt(d, host, port);
    while (d->link == SYNC_LINK_CONNECTING || d->link == SYNC_LINK_GREETING) {
        long long left = SYNC_GREETING_TIMEOUT_MS - (nowMs() - d->link_started_ms);
        if (left <= 0) {
            closeConnection(d);
            break;
        }
        int wait = (int)std::min<long long>(left, CONNECT_WAIT_STEP_MS);
        sync_socket_wait(d->socket_fd, d->link == SYNC_LINK_CONNECTING, wait);
        if (d->link == SYNC_LINK_CONNECTING) {
            advanceConnecting(d);
        }
        if (d->link == SYNC_LINK_GREETING) {
            advanceGreeting(d);
        }
    }
    return d->link == SYNC_LINK_UP ? 0 : -1;
}

// Queues a set-key command for the end of the update; 0, or -1 when it is refused (logged).
static int handle_set_key_cmd(sync_device *d, const unsigned char *command)
{
    uint32_t track = readNetworkWord(command + 1);
    track_edit edit = {};
    edit.key.row = (int32_t)readNetworkWord(command + 5);
    uint32_t valueBits = readNetworkWord(command + 9);
    memcpy(&edit.key.value, &valueBits, sizeof(float));
    unsigned type = command[13];
    const char *reason = nullptr;
    if (track >= (uint32_t)d->data.num_tracks) {
        reason = "no such track";
    } else if (type >= (unsigned)KEY_TYPE_COUNT) {
        reason = "no such interpolation type";
    } else {
        edit.key.type = (key_type)type;
        d->batch->latest[editKey(track, edit.key.row)] = d->batch->edits.size();
        d->batch->edits.push_back({track, edit});
        d->data.track_list[track]->edits |= TRACK_KEY_SET;
        return 0;
    }
    debugLog(LOG_ERROR, "Editor command set key refused (%s): track:%u row:%d value:%g type:%u; %d tracks", reason,
             track, (int)edit.key.row, (double)edit.key.value, type, d->data.num_tracks);
    return -1;
}

// Whether the track holds a key at row once the queued edits are applied.
static int hasKeyAfterEdits(const sync_device *d, uint32_t track, int32_t row)
{
    auto found = d->batch->latest.find(editKey(track, row));
    if (found != d->batch->latest.end()) {
        return d->batch->edits[found->second].edit.remove ? 0 : 1;
    }
    return sync_find_key(d->data.track_list[track], row) >= 0 ? 1 : 0;
}

// Queues a delete-key command for the end of the update; 0, or -1 when it is refused (logged).
static int handle_del_key_cmd(sync_device *d, const unsigned char *command)
{
    uint32_t track = readNetworkWord(command + 1);
    int32_t row = (int32_t)readNetworkWord(command + 5);
    const char *reason = nullptr;
    if (track >= (uint32_t)d->data.num_tracks) {
        reason = "no such track";
    } else if (!hasKeyAfterEdits(d, track, row)) {
        reason = "no key at that row";
    } else {
        track_edit edit = {};
        edit.key.row = row;
        edit.remove = 1;
        d->batch->latest[editKey(track, row)] = d->batch->edits.size();
        d->batch->edits.push_back({track, edit});
        d->data.track_list[track]->edits |= TRACK_KEY_DELETED;
        return 0;
    }
    debugLog(LOG_ERROR, "Editor command delete key refused (%s): track:%u row:%d; %d tracks", reason, track,
             (int)row, d->data.num_tracks);
    return -1;
}

// Handles one whole command; 0, or -1 when the connection must end.
static int handleCommand(sync_device *d, const unsigned char *command, const sync_callbacks *cb, void *param)
{
    switch (command[0]) {
    case SET_KEY:
        return handle_set_key_cmd(d, command);
    case DELETE_KEY:
        return handle_del_key_cmd(d, command);
    case SET_ROW:
        d->last_row = (int32_t)readNetworkWord(command + 1);
        d->row_from_editor = 1;
        if (cb && cb->on_set_row) {
            cb->on_set_row(param, (int32_t)readNetworkWord(command + 1));
        }
        return 0;
    case PAUSE:
        if (cb && cb->on_pause) {
            cb->on_pause(param, command[1]);
        }
        return 0;
    case SAVE_TRACKS:
        if (applyEdits(d) != 0) {
            return -1;
        }
        sync_device_save_tracks(d);
        return 0;
    }
    return -1;
}

// Size of the command starting with byte, or 0 when the byte is no command (reported).
static size_t commandSize(unsigned char byte)
{
    size_t size = byte < sizeof(COMMAND_SIZES) / sizeof(COMMAND_SIZES[0]) ? COMMAND_SIZES[byte] : 0;
    if (size == 0) {
        fprintf(stderr, "unknown cmd: %02x\n", byte);
        debugLog(LOG_ERROR, "Editor sent unknown command byte 0x%02x", byte);
    }
    return size;
}

// Handles whole commands of the input while the budget lasts and keeps the rest; 0, or -1 when the
// connection must end. A save spends the whole budget, so one update saves at most once.
static int handleInput(sync_device *d, const sync_callbacks *cb, void *param, int *budget)
{
    size_t at = 0;
    int failed = 0;
    while (at < d->input_used && *budget > 0) {
        size_t size = commandSize(d->input[at]);
        if (size == 0) {
            failed = -1;
            break;
        }
        if (d->input_used - at < size) {
            break;
        }
        const unsigned char *command = &d->input[at];
        at += size;
        *budget = command[0] == SAVE_TRACKS ? 0 : *budget - 1;
        if (handleCommand(d, command, cb, param) != 0) {
            failed = -1;
            break;
        }
    }
    memmove(d->input, &d->input[at], d->input_used - at);
    d->input_used -= at;
    return failed;
}

// Handles at most SYNC_UPDATE_COMMAND_LIMIT commands, taking editor input as they need it, then applies
// their key edits; 0, or -1 on failure. What is left waits in the input and the socket for later updates.
static int receiveCommands(sync_device *d, const sync_callbacks *cb, void *param)
{
    int budget = SYNC_UPDATE_COMMAND_LIMIT;
    for (;;) {
        if (handleInput(d, cb, param, &budget) != 0) {
            return -1;
        }
        if (budget == 0) {
            break;
        }
        int received = sync_socket_receive(d->socket_fd, &d->input[d->input_used], SYNC_INPUT_SIZE - d->input_used);
        if (received < 0) {
            return -1;
        }
        if (received == 0) {
            break;
        }
        d->input_used += (size_t)received;
    }
    return applyEdits(d);
}

int sync_device_update(sync_device *d, int row, const sync_callbacks *cb, void *param)
{
    if (d->link != SYNC_LINK_UP) {
        return -1;
    }
    d->row_from_editor = 0;
    if (receiveCommands(d, cb, param) != 0) {
        closeConnection(d);
        return -1;
    }
    if (d->row_from_editor) {
        return 0;
    }
    // NOTE: a seek while paused is reported too; the editor's own row moves never come back (last_row).
    if (row != d->last_row && d->socket_fd != SYNC_SOCKET_NONE) {
        unsigned char message[1 + 4];
        message[0] = SET_ROW;
        writeNetworkWord(&message[1], (uint32_t)row);
        if (sendMessage(d, message, sizeof(message)) != 0) {
            return -1;
        }
        d->last_row = row;
    }
    return 0;
}

int sync_device_save_track(const sync_device *d, const sync_track *t)
{
    char path[TRACK_PATH_SIZE];
    if (sync_track_file_path(path, d->base_path, t->name) != 0) {
        debugLog(LOG_ERROR, "Track file path of track '%s' is longer than %d characters", t->name,
                 TRACK_PATH_SIZE - 1);
        return -1;
    }
    if (t->key_count == 0 && !(t->edits & TRACK_KEY_DELETED) && sync_track_file_has_keys(path)) {
        debugLog(LOG_WARNING, "Track file '%s' kept: track '%s' is empty but the editor deleted none of its keys",
                 path, t->name);
        return -1;
    }
    return sync_track_save(t, path);
}

void sync_device_save_tracks(sync_device *d)
{
    applyEdits(d);
    for (int i = 0; i < d->data.num_tracks; i++) {
        sync_device_save_track(d, d->data.track_list[i]);
    }
}

void sync_device_save_changed_tracks(sync_device *d)
{
    applyEdits(d);
    for (int i = 0; i < d->data.num_tracks; i++) {
        if (d->data.track_list[i]->edits) {
            sync_device_save_track(d, d->data.track_list[i]);
        }
    }
}
