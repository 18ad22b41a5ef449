#include "system/rocket/device.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "system/debug/debug.h"

constexpr char CLIENT_GREETING[] = "hello, synctracker!";  // sent, without terminator
constexpr char SERVER_GREETING[] = "hello, demo!";         // expected back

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
    d->last_row = -1;
    d->socket_fd = SYNC_SOCKET_NONE;
    d->io_cb = sync_stdio_callbacks();
    return d;
}

// Closes the connection and forgets any half-read command.
static void closeConnection(sync_device *d)
{
    if (d->socket_fd != SYNC_SOCKET_NONE) {
        sync_socket_close(d->socket_fd);
    }
    d->socket_fd = SYNC_SOCKET_NONE;
    d->input_used = 0;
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
    t->handle = handleCreate(HANDLE_KIND_SYNC_TRACK, t);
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
    size_t length = strlen(t->name);
    engineAssert(length <= 4294967295U);
    std::vector<unsigned char> message(1 + 4 + length);
    message[0] = GET_TRACK;
    writeNetworkWord(&message[1], (uint32_t)length);
    memcpy(&message[5], t->name, length);
    return sendMessage(d, message.data(), message.size());
}

int sync_device_connect(sync_device *d, const char *host, unsigned short port)
{
    closeConnection(d);
    d->socket_fd = sync_socket_connect(host, port, CLIENT_GREETING, sizeof(CLIENT_GREETING) - 1,
                                       SERVER_GREETING, sizeof(SERVER_GREETING) - 1, SYNC_GREETING_TIMEOUT_MS);
    if (d->socket_fd == SYNC_SOCKET_NONE) {
        return -1;
    }
    // NOTE: a new editor learns the row at the next report.
    d->last_row = -1;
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

// Applies a set-key command; 0, or -1 when it is refused (logged).
static int handle_set_key_cmd(sync_device *d, const unsigned char *command)
{
    uint32_t track = readNetworkWord(command + 1);
    track_key key;
    key.row = (int32_t)readNetworkWord(command + 5);
    uint32_t valueBits = readNetworkWord(command + 9);
    memcpy(&key.value, &valueBits, sizeof(float));
    unsigned type = command[13];
    const char *reason = nullptr;
    if (track >= (uint32_t)d->data.num_tracks) {
        reason = "no such track";
    } else if (type >= (unsigned)KEY_TYPE_COUNT) {
        reason = "no such interpolation type";
    } else {
        key.type = (key_type)type;
        if (sync_insert_key(d->data.track_list[track], &key) == 0) {
            return 0;
        }
        reason = "the key could not be stored";
    }
    debugLog(LOG_ERROR, "Editor command set key refused (%s): track:%u row:%d value:%g type:%u; %d tracks", reason,
             track, (int)key.row, (double)key.value, type, d->data.num_tracks);
    return -1;
}

// Applies a delete-key command; 0, or -1 when it is refused (logged).
static int handle_del_key_cmd(sync_device *d, const unsigned char *command)
{
    uint32_t track = readNetworkWord(command + 1);
    int32_t row = (int32_t)readNetworkWord(command + 5);
    const char *reason = nullptr;
    if (track >= (uint32_t)d->data.num_tracks) {
        reason = "no such track";
    } else if (sync_del_key(d->data.track_list[track], row) != 0) {
        reason = "no key at that row";
    } else {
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

// Handles every whole command in the input and keeps the rest; 0, or -1 when the connection must end.
static int handleInput(sync_device *d, const sync_callbacks *cb, void *param)
{
    size_t at = 0;
    while (at < d->input_used) {
        size_t size = commandSize(d->input[at]);
        if (size == 0) {
            return -1;
        }
        if (d->input_used - at < size) {
            break;
        }
        const unsigned char *command = &d->input[at];
        at += size;
        if (handleCommand(d, command, cb, param) != 0) {
            return -1;
        }
    }
    memmove(d->input, &d->input[at], d->input_used - at);
    d->input_used -= at;
    return 0;
}

// Takes the editor input that has arrived, up to the byte limit of one update; 0, or -1 on failure.
static int receiveCommands(sync_device *d, const sync_callbacks *cb, void *param)
{
    size_t taken = 0;
    while (taken < SYNC_UPDATE_BYTE_LIMIT) {
        int received = sync_socket_receive(d->socket_fd, &d->input[d->input_used], SYNC_INPUT_SIZE - d->input_used);
        if (received < 0) {
            return -1;
        }
        if (received == 0) {
            return 0;
        }
        d->input_used += (size_t)received;
        taken += (size_t)received;
        if (handleInput(d, cb, param) != 0) {
            return -1;
        }
    }
    return 0;
}

int sync_device_update(sync_device *d, int row, const sync_callbacks *cb, void *param)
{
    if (d->socket_fd == SYNC_SOCKET_NONE) {
        return -1;
    }
    if (receiveCommands(d, cb, param) != 0) {
        closeConnection(d);
        return -1;
    }
    if (cb && cb->on_query_playing && cb->on_query_playing(param) && row != d->last_row &&
        d->socket_fd != SYNC_SOCKET_NONE) {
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

void sync_device_save_tracks(sync_device *d)
{
    for (int i = 0; i < d->data.num_tracks; i++) {
        char path[TRACK_PATH_SIZE];
        if (sync_track_file_path(path, d->base_path, d->data.track_list[i]->name) != 0) {
            debugLog(LOG_ERROR, "Track file path of track '%s' is longer than %d characters",
                     d->data.track_list[i]->name, TRACK_PATH_SIZE - 1);
            continue;
        }
        sync_track_save(d->data.track_list[i], path);
    }
}
