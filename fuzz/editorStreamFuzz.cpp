// The editor byte stream: any bytes from the editor, over a real socket pair,
// are applied, refused or end the connection; the tracks stay sorted and each
// update takes at most its share of commands.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzzScratch.h"
#include "system/rocket/device.h"

static const char *const TRACK_NAMES[] = {"camera.x", "fade", "glow"};
constexpr int UPDATES_PER_INPUT = 8;  // updates while the input is in the socket

static void onPause(void *, int) {}
static void onSetRow(void *, int) {}
static int onQueryPlaying(void *)
{
    return 1;
}
static const sync_callbacks CALLBACKS = {onPause, onSetRow, onQueryPlaying};

// Checks that every track's keys are sorted by strictly increasing row.
static void checkTracks(const sync_device *d)
{
    for (int t = 0; t < d->data.num_tracks; t++) {
        const sync_track *track = d->data.track_list[t];
        for (int i = 1; i < track->key_count; i++) {
            fuzzCheck(track->keys[i - 1].row < track->keys[i].row, "keys sorted by strictly increasing row");
        }
    }
}

// Counts the keys of every track.
static long keyCount(const sync_device *d)
{
    long count = 0;
    for (int t = 0; t < d->data.num_tracks; t++) {
        count += d->data.track_list[t]->key_count;
    }
    return count;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int ends[2];
    fuzzCheck(socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0, "a socket pair");
    sync_device *d = sync_device_new((fuzzScratchDir() + "sync").c_str());
    sync_device_set_editor_mode(d, 1);
    d->socket_fd = ends[0];
    d->link = SYNC_LINK_UP;
    for (const char *name : TRACK_NAMES) {
        sync_device_get_track(d, name);
    }
    size_t sent = 0;
    for (int update = 0; update < UPDATES_PER_INPUT && d->link == SYNC_LINK_UP; update++) {
        if (sent < size) {
            ssize_t n = send(ends[1], data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            sent += n > 0 ? (size_t)n : 0;
        }
        long before = keyCount(d);
        sync_device_update(d, update, &CALLBACKS, nullptr);
        fuzzCheck(keyCount(d) - before <= SYNC_UPDATE_COMMAND_LIMIT, "one update applies at most the limit");
        checkTracks(d);
        char drained[4096];
        while (recv(ends[1], drained, sizeof(drained), MSG_DONTWAIT) > 0) {
        }
    }
    close(ends[1]);
    sync_device_update(d, 0, &CALLBACKS, nullptr);
    fuzzCheck(d->link != SYNC_LINK_UP || d->socket_fd != SYNC_SOCKET_NONE, "an open link has a socket");
    checkTracks(d);
    sync_device_save_changed_tracks(d);
    sync_device_free(d);
    return 0;
}
