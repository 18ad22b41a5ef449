/*
 * Plays the editor's side of a sync connection over loopback TCP, to one demo at a time. A
 * background thread accepts a demo, checks its greeting, answers it and then reads track requests
 * and row reports until the connection ends. The public functions run on the caller's threads:
 * they send commands to the same socket, change the stored keys, or wait for and copy what the
 * thread recorded. One mutex guards this shared state, and a condition variable wakes the waiting
 * functions when it changes. Keys outlive a connection, so a demo that reconnects gets them again
 * when it asks.
 */
#include "syncTestEditor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

constexpr char DEMO_GREETING[] = "hello, synctracker!";
constexpr char EDITOR_GREETING[] = "hello, demo!";
// Also limits how long syncTestEditorDisconnect waits for the thread to let go of the demo.
constexpr int GREETING_TIMEOUT_MS = 2000;
constexpr size_t MAX_TRACK_NAME = 1 << 16;  // longer requests are taken as garbage

// Command bytes of the wire protocol.
constexpr uint8_t SET_KEY = 0;
constexpr uint8_t DELETE_KEY = 1;
constexpr uint8_t GET_TRACK = 2;
constexpr uint8_t SET_ROW = 3;
constexpr uint8_t PAUSE = 4;
constexpr uint8_t SAVE_TRACKS = 5;

struct EditorKey {
    float value;
    int type;
};

// Owned by the caller from syncTestEditorStart to syncTestEditorStop. The listening socket and
// port are set before the thread starts and stay unchanged while it runs, so they are read without
// the lock.
struct SyncTestEditor {
    int listenFd = -1;
    unsigned short port = 0;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock;  // guards everything below
    std::condition_variable changed;
    // Holds -1 while no demo is connected. The server thread sets it and closes the socket; other
    // threads only send on it or shut it down.
    int client = -1;  // the connected demo
    int connections = 0;
    std::string greeting = EDITOR_GREETING;
    // When false, a demo is accepted but gets no greeting back and is not counted in connections.
    bool answers = true;
    FILE *log = nullptr;
    // Keys by track name, then by row, kept for tracks no demo has asked for yet.
    std::map<std::string, std::map<int, EditorKey>> tracks;
    // The names asked for in this connection, in order; the index of a name is its track number on
    // the wire.
    std::vector<std::string> requests;
    // Grows across connections, whereas requests and received start empty with each new demo.
    std::vector<int> rows;
    std::vector<uint8_t> received;
};

// Appends a big-endian 32-bit word.
static void putWord(std::vector<uint8_t> &message, uint32_t word)
{
    // The highest byte goes first: 0x01020304 is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8) {
        message.push_back((uint8_t)(word >> shift));
    }
}

// Reads a big-endian 32-bit word.
static uint32_t getWord(const uint8_t *bytes)
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

// Sends every byte to fd; false when the demo is gone.
static bool sendAll(int fd, const void *bytes, size_t size)
{
    const uint8_t *at = (const uint8_t *)bytes;
    while (size > 0) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error return; otherwise SIGPIPE
        // would end the process. send may also take only part of the data, hence the loop.
        ssize_t sent = send(fd, at, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        at += sent;
        size -= (size_t)sent;
    }
    return true;
}

// The set-key message for a track number.
static std::vector<uint8_t> setKeyMessage(uint32_t track, int row, const EditorKey &key)
{
    // The message is 14 bytes: command, track, row, value and type. Track 0, row 16, value 1.0,
    // linear gives 00, 00000000, 00000010, 3f800000, 01.
    std::vector<uint8_t> message{SET_KEY};
    uint32_t bits;
    // The value travels as the bit pattern of the float, not converted to an integer.
    memcpy(&bits, &key.value, sizeof(bits));
    putWord(message, track);
    putWord(message, (uint32_t)row);
    putWord(message, bits);
    message.push_back((uint8_t)key.type);
    return message;
}

// Wire number of a track the connected demo asked for, or -1; call with the lock held.
static int trackNumber(SyncTestEditor *editor, const std::string &name)
{
    // If a demo asked for the same name twice, the first number is used.
    for (size_t i = 0; i < editor->requests.size(); i++) {
        if (editor->requests[i] == name) {
            return (int)i;
        }
    }
    return -1;
}

// Answers a track request with the track's keys; call with the lock held.
static void answerRequest(SyncTestEditor *editor, int fd, const std::string &name)
{
    // The size before the push is the number this track gets: the first request is 0, the second
    // 1. The demo has to count its requests in the same way.
    uint32_t number = (uint32_t)editor->requests.size();
    // Looking up an unknown name creates an empty track, so nothing is sent for it, but it still
    // takes a number.
    for (const auto &entry : editor->tracks[name]) {
        std::vector<uint8_t> message = setKeyMessage(number, entry.first, entry.second);
        sendAll(fd, message.data(), message.size());
    }
    editor->requests.push_back(name);
    if (editor->log) {
        fprintf(editor->log, "demo asked for track %u: %s\n", number, name.c_str());
        fflush(editor->log);
    }
}

// Handles the whole messages at the start of pending; false on garbage. Call with the lock held.
static bool handleDemoMessages(SyncTestEditor *editor, int fd, std::vector<uint8_t> &pending)
{
    for (;;) {
        if (pending.empty()) {
            return true;
        }
        if (pending[0] == SET_ROW) {
            // TCP may split a message anywhere. An incomplete one stays in pending, and true tells
            // the caller to read more.
            if (pending.size() < 5) {
                return true;
            }
            editor->rows.push_back((int)getWord(&pending[1]));
            if (editor->log) {
                fprintf(editor->log, "demo row %d\n", editor->rows.back());
                fflush(editor->log);
            }
            pending.erase(pending.begin(), pending.begin() + 5);
        } else if (pending[0] == GET_TRACK) {
            if (pending.size() < 5) {
                return true;
            }
            size_t length = getWord(&pending[1]);
            // Checked before waiting for the name, so a bogus length cannot make pending grow
            // while the rest never comes.
            if (length > MAX_TRACK_NAME) {
                return false;
            }
            if (pending.size() < 5 + length) {
                return true;
            }
            // A request is the command byte, a four-byte length and the name without a terminator.
            // For "cam" that is 02 00000003 63 61 6d, so 8 bytes are erased afterwards.
            answerRequest(editor, fd, std::string(pending.begin() + 5, pending.begin() + 5 + (long)length));
            pending.erase(pending.begin(), pending.begin() + 5 + (long)length);
        } else {
            return false;
        }
    }
}

// Waits up to timeoutMs for fd to have news; 1 readable, 0 not yet, -1 failed.
static int waitReadable(int fd, int timeoutMs)
{
    struct pollfd entry = {fd, POLLIN, 0};
    int ready = poll(&entry, 1, timeoutMs);
    return ready < 0 ? -1 : ready;
}

// Reads the demo's greeting; true when it is the right one.
static bool readGreeting(SyncTestEditor *editor, int fd)
{
    // The greeting is compared without its terminating zero, which is not sent.
    char hello[sizeof(DEMO_GREETING) - 1];
    size_t got = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(GREETING_TIMEOUT_MS);
    // Polling in short steps lets the loop notice stop and the deadline even if the demo stays
    // silent.
    while (got < sizeof(hello) && !editor->stop && std::chrono::steady_clock::now() < deadline) {
        if (waitReadable(fd, SYNC_TEST_EDITOR_POLL_MS) > 0) {
            // Asks for no more than the rest of the greeting, so messages sent right behind it
            // stay in the socket for talk.
            ssize_t n = recv(fd, hello + got, sizeof(hello) - got, 0);
            if (n <= 0) {
                return false;
            }
            got += (size_t)n;
        }
    }
    return got == sizeof(hello) && memcmp(hello, DEMO_GREETING, sizeof(hello)) == 0;
}

// Answers the greeting and makes fd the connected demo.
static void welcome(SyncTestEditor *editor, int fd)
{
    // NOTE: every message leaves at once, so a test knows it has arrived when the send returns.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // The lock is held from the greeting until client is set, so no command from another thread
    // can reach the demo ahead of the greeting.
    std::lock_guard<std::mutex> hold(editor->lock);
    if (editor->answers) {
        sendAll(fd, editor->greeting.data(), editor->greeting.size());
        editor->connections++;
    }
    editor->client = fd;
    // Track numbers belong to one connection. Keeping the old list would give the new demo's
    // tracks wrong numbers.
    editor->requests.clear();
    editor->received.clear();
    if (editor->log) {
        fprintf(editor->log, "demo connected\n");
        fflush(editor->log);
    }
    editor->changed.notify_all();
}

// Serves the connected demo until it goes, is dropped or the editor stops.
static void talk(SyncTestEditor *editor, int fd)
{
    std::vector<uint8_t> pending;
    while (!editor->stop) {
        int ready = waitReadable(fd, SYNC_TEST_EDITOR_POLL_MS);
        if (ready == 0) {
            continue;
        }
        uint8_t buffer[4096];
        // A failed poll is treated like a failed recv; 0 from recv means the demo closed the
        // connection. Both end the loop.
        ssize_t n = ready > 0 ? recv(fd, buffer, sizeof(buffer), 0) : -1;
        if (n <= 0) {
            break;
        }
        // Taken only after recv, so other threads can use the editor while this one waits. Leaving
        // the loop body releases it, which the second lock below depends on because the mutex is
        // not recursive.
        std::lock_guard<std::mutex> hold(editor->lock);
        editor->received.insert(editor->received.end(), buffer, buffer + n);
        pending.insert(pending.end(), buffer, buffer + n);
        bool understood = handleDemoMessages(editor, fd, pending);
        editor->changed.notify_all();
        if (!understood) {
            if (editor->log) {
                fprintf(editor->log, "demo sent garbage; dropped\n");
            }
            break;
        }
    }
    std::lock_guard<std::mutex> hold(editor->lock);
    // Clearing client and closing the socket under one lock keeps senders from using a descriptor
    // number that the system may already have given to something else.
    editor->client = -1;
    close(fd);
    if (editor->log) {
        fprintf(editor->log, "demo disconnected\n");
        fflush(editor->log);
    }
    editor->changed.notify_all();
}

// Accepts demos one after another until the editor stops.
static void serve(SyncTestEditor *editor)
{
    while (!editor->stop) {
        if (waitReadable(editor->listenFd, SYNC_TEST_EDITOR_POLL_MS) <= 0) {
            continue;
        }
        int fd = accept(editor->listenFd, nullptr, nullptr);
        if (fd < 0) {
            continue;
        }
        if (!readGreeting(editor, fd)) {
            close(fd);
            continue;
        }
        // talk returns only when this demo is gone; until then further connections wait in the
        // listen queue.
        welcome(editor, fd);
        talk(editor, fd);
    }
}

SyncTestEditor *syncTestEditorStart(unsigned short port)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return nullptr;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    struct sockaddr_in address;
    memset(&address, 0, sizeof(address));
    address.sin_family = AF_INET;
    // Binds to loopback only, so other machines cannot connect.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof(address);
    // getsockname overwrites address with the bound one, which is how port 0 turns into the number
    // the system picked.
    if (bind(fd, (struct sockaddr *)&address, sizeof(address)) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, (struct sockaddr *)&address, &size) != 0) {
        close(fd);
        return nullptr;
    }
    SyncTestEditor *editor = new SyncTestEditor;
    editor->listenFd = fd;
    editor->port = ntohs(address.sin_port);
    editor->thread = std::thread(serve, editor);
    return editor;
}

void syncTestEditorStop(SyncTestEditor *editor)
{
    if (!editor) {
        return;
    }
    // The thread sees the flag at its next check, after a poll at the latest. It must be joined
    // before the socket is closed and the editor deleted, since it uses both.
    editor->stop = true;
    editor->thread.join();
    close(editor->listenFd);
    delete editor;
}

unsigned short syncTestEditorGetPort(const SyncTestEditor *editor)
{
    return editor->port;
}

void syncTestEditorSetLog(SyncTestEditor *editor, FILE *out)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    editor->log = out;
}

void syncTestEditorSetGreeting(SyncTestEditor *editor, const char *answer)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    // A null answer makes the editor stay silent, while an empty string still counts as an answer.
    // Either takes effect with the next demo that connects.
    editor->answers = answer != nullptr;
    editor->greeting = answer ? answer : "";
}

// Sends a message to the connected demo; call with the lock held. 1 when sent.
static int sendToDemo(SyncTestEditor *editor, const void *bytes, size_t size)
{
    // 1 means the system accepted all the bytes, not that the demo has acted on them.
    return editor->client >= 0 && sendAll(editor->client, bytes, size) ? 1 : 0;
}

int syncTestEditorSetKey(SyncTestEditor *editor, const char *track, int row, float value, int type)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    EditorKey key = {value, type};
    // Stored before the track number is looked up, so a key set too early returns 0 here but is
    // sent once a demo asks for the track. A key already on that row is replaced.
    editor->tracks[track][row] = key;
    int number = trackNumber(editor, track);
    if (number < 0) {
        return 0;
    }
    std::vector<uint8_t> message = setKeyMessage((uint32_t)number, row, key);
    return sendToDemo(editor, message.data(), message.size());
}

int syncTestEditorDeleteKey(SyncTestEditor *editor, const char *track, int row)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    // Erasing a row without a key does nothing here, yet the delete message still goes out if the
    // demo asked for the track.
    editor->tracks[track].erase(row);
    int number = trackNumber(editor, track);
    if (number < 0) {
        return 0;
    }
    std::vector<uint8_t> message{DELETE_KEY};
    putWord(message, (uint32_t)number);
    putWord(message, (uint32_t)row);
    return sendToDemo(editor, message.data(), message.size());
}

int syncTestEditorSetRow(SyncTestEditor *editor, int row)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    std::vector<uint8_t> message{SET_ROW};
    putWord(message, (uint32_t)row);
    return sendToDemo(editor, message.data(), message.size());
}

int syncTestEditorPause(SyncTestEditor *editor, int flag)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    uint8_t message[] = {PAUSE, (uint8_t)(flag ? 1 : 0)};
    return sendToDemo(editor, message, sizeof(message));
}

int syncTestEditorSave(SyncTestEditor *editor)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    uint8_t message[] = {SAVE_TRACKS};
    return sendToDemo(editor, message, sizeof(message));
}

int syncTestEditorSendRaw(SyncTestEditor *editor, const void *bytes, size_t size)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    return sendToDemo(editor, bytes, size);
}

void syncTestEditorDisconnect(SyncTestEditor *editor)
{
    std::unique_lock<std::mutex> hold(editor->lock);
    if (editor->client >= 0) {
        // Shutting down wakes the server thread, whose recv then ends and which does the closing
        // itself. Closing here would pull the descriptor away while that thread still uses it.
        shutdown(editor->client, SHUT_RDWR);
    }
    // Waiting releases the lock, which the thread needs to clear client. With no demo connected
    // the condition already holds and the call returns at once.
    editor->changed.wait_for(hold, std::chrono::milliseconds(GREETING_TIMEOUT_MS),
                             [editor] { return editor->client < 0; });
}

// Waits until done() holds; true when it did within timeoutMs.
template <typename Condition>
static int waitFor(SyncTestEditor *editor, int timeoutMs, Condition done)
{
    std::unique_lock<std::mutex> hold(editor->lock);
    // The condition is tested under the lock, first before any waiting, so an event that has
    // already happened is not missed.
    return editor->changed.wait_for(hold, std::chrono::milliseconds(timeoutMs), done) ? 1 : 0;
}

int syncTestEditorWaitConnections(SyncTestEditor *editor, int count, int timeoutMs)
{
    // Counts answered connections since the start, so waiting for a reconnect needs a count of 2.
    return waitFor(editor, timeoutMs, [editor, count] { return editor->connections >= count; });
}

int syncTestEditorWaitRequests(SyncTestEditor *editor, size_t count, int timeoutMs)
{
    // Counts only the current connection's requests, as welcome clears the list.
    return waitFor(editor, timeoutMs, [editor, count] { return editor->requests.size() >= count; });
}

int syncTestEditorWaitRows(SyncTestEditor *editor, size_t count, int timeoutMs)
{
    return waitFor(editor, timeoutMs, [editor, count] { return editor->rows.size() >= count; });
}

std::vector<std::string> syncTestEditorRequests(SyncTestEditor *editor)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    // Returns a copy made under the lock, so the caller can read it while the thread goes on
    // adding names.
    return editor->requests;
}

std::vector<int> syncTestEditorRows(SyncTestEditor *editor)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    return editor->rows;
}

std::vector<uint8_t> syncTestEditorReceived(SyncTestEditor *editor)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    return editor->received;
}

int syncTestEditorConnections(SyncTestEditor *editor)
{
    std::lock_guard<std::mutex> hold(editor->lock);
    return editor->connections;
}
