/*
 * Tests the sync device, which plays animation tracks from files or takes their keys from an
 * editor over a socket, against a test editor on the local machine. The editor queues greetings,
 * keys, rows and raw bytes; the device connects, asks for its tracks by name and applies what has
 * arrived only when it is updated. Keys therefore appear after an update, not when the editor
 * answers. Callbacks record the rows and pauses passed on to the demo. Saving, reconnecting,
 * refused input and the polled connection are checked through key counts, file sizes and log
 * lines.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fileBytes.h"
#include "logCapture.h"
#include "moduleReset.h"
#include "syncTestEditor.h"
#include "tempTree.h"
#include "system/debug/debug.h"
#include "system/rocket/device.h"

namespace fs = std::filesystem;

namespace {

// Upper limit for waits on the editor; running out of time fails the test.
constexpr int WAIT_MS = 5000;

// What the device asked of the demo, in order.
struct Calls {
    std::vector<std::string> events;
    // The answer the device gets when it asks whether the demo is playing; tests set it to 0 to
    // act as paused.
    int playing = 1;
};

void recordPause(void *param, int flag)
{
    ((Calls *)param)->events.push_back("pause " + std::to_string(flag));
}

void recordRow(void *param, int row)
{
    ((Calls *)param)->events.push_back("row " + std::to_string(row));
}

int queryPlaying(void *param)
{
    return ((Calls *)param)->playing;
}

const sync_callbacks CALLBACKS = {recordPause, recordRow, queryPlaying};

// A device in editor mode with its track files in a temporary directory, and a test editor.
class DeviceTest : public testing::Test {
protected:
    TempTree tree;
    std::string dir;
    sync_device *device = nullptr;
    SyncTestEditor *editor = nullptr;
    Calls calls;

    // The directory ends in a slash and the device gets the base name sync, so the track fade is
    // stored as sync_fade.track in it. The editor's port is read back from it when connecting.
    void SetUp() override
    {
        resetEngineModules(0);
        dir = tree.root() + "/";
        device = sync_device_new((dir + "sync").c_str());
        ASSERT_NE(device, nullptr);
        editor = syncTestEditorStart(0);
        ASSERT_NE(editor, nullptr);
    }
    // Tests that stop the editor themselves set the pointer to null, so that it is not stopped a
    // second time here.
    void TearDown() override
    {
        sync_device_free(device);
        syncTestEditorStop(editor);
    }
    int connect() { return sync_device_connect(device, "127.0.0.1", syncTestEditorGetPort(editor)); }
    // Connects in editor mode and waits until the editor has answered every request.
    void connectEditor()
    {
        // Editor mode is set before connecting. After a reconnect the device asks again for the
        // tracks it already has, so the number of requests to wait for is the number of tracks,
        // which is 0 on a new device.
        sync_device_set_editor_mode(device, 1);
        ASSERT_EQ(connect(), 0);
        ASSERT_TRUE(syncTestEditorWaitRequests(editor, (size_t)device->data.num_tracks, WAIT_MS));
    }
    // Creates a track in editor mode and waits for the editor's answer.
    sync_track *requestTrack(const char *name)
    {
        // The new track is already counted when the wait begins, so the wait includes its own
        // request. The answer has been sent by then, but its keys enter the track only with the
        // next update.
        sync_track *t = sync_device_get_track(device, name);
        EXPECT_TRUE(syncTestEditorWaitRequests(editor, (size_t)device->data.num_tracks, WAIT_MS));
        return t;
    }
    int update(int row = 0) { return sync_device_update(device, row, &CALLBACKS, &calls); }
};

// The set-key message for a track number.
std::vector<uint8_t> setKey(uint32_t track, int32_t row, float value, uint8_t type)
{
    uint32_t bits;
    // The bits of the float are sent as they are; a cast would convert the value to an integer
    // instead.
    memcpy(&bits, &value, 4);
    std::vector<uint8_t> message{0};
    for (uint32_t word : {track, (uint32_t)row, bits}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            message.push_back((uint8_t)(word >> shift));
        }
    }
    message.push_back(type);
    return message;
}

TEST_F(DeviceTest, NoEditorListeningFailsQuicklyAndFilesStillPlay)
{
    // Read before the editor is stopped, so that the device tries a port on which nobody listens
    // any more.
    unsigned short port = syncTestEditorGetPort(editor);
    syncTestEditorStop(editor);
    editor = nullptr;
    // A track file with one key: a count of 4 bytes and 9 bytes for the key. The length is given
    // because the text contains zero bytes, at the first of which the string would otherwise end.
    std::ofstream(dir + "sync_fade.track", std::ios::binary)
        << std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x3f\x00", 13);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sync_device_connect(device, "127.0.0.1", port), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    // Without a link the update reports -1, yet the track is still loaded from its file. Row 3
    // lies after the only key, whose value holds from there on.
    EXPECT_EQ(update(), -1);
    sync_track *fade = sync_device_get_track(device, "fade");
    EXPECT_EQ(sync_get_val(fade, 3.0), 1.0);
}

TEST_F(DeviceTest, WrongOrMissingGreetingIsNoConnection)
{
    // Three attempts on one device: a wrong greeting, none at all, then the right one. The silent
    // editor may hold up connecting only for the greeting timeout plus some slack, and the
    // failures must not spoil the later success.
    syncTestEditorSetGreeting(editor, "hello, world");
    EXPECT_EQ(connect(), -1);
    syncTestEditorSetGreeting(editor, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connect(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(SYNC_GREETING_TIMEOUT_MS + 500));
    syncTestEditorSetGreeting(editor, "hello, demo!");
    EXPECT_EQ(connect(), 0);
}

TEST_F(DeviceTest, GetTrackRequestBytes)
{
    connectEditor();
    requestTrack("camera.x");
    // The command byte 2, the length of the name as four bytes with the highest first, then the 8
    // characters without a closing zero.
    std::vector<uint8_t> expected = {2, 0, 0, 0, 8, 'c', 'a', 'm', 'e', 'r', 'a', '.', 'x'};
    EXPECT_EQ(syncTestEditorReceived(editor), expected);
}

TEST_F(DeviceTest, EditorAnswersFillTheTrack)
{
    syncTestEditorSetKey(editor, "fade", 0, 0.0f, 1);
    syncTestEditorSetKey(editor, "fade", 10, 10.0f, 1);
    connectEditor();
    sync_track *fade = requestTrack("fade");
    // The editor has answered, but the keys wait in the socket until the update reads them.
    EXPECT_EQ(fade->key_count, 0);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(fade->key_count, 2);
    // Type 1 is linear: halfway between 0 at row 0 and 10 at row 10 the value is 5.
    EXPECT_EQ(sync_get_val(fade, 5.0), 5.0);
}

TEST_F(DeviceTest, CommandsOfOneFrameApplyInArrivalOrder)
{
    connectEditor();
    sync_track *a = requestTrack("a");
    sync_track *b = requestTrack("b");
    calls.playing = 0;
    // Everything is sent before a single update. The key of b is set and then deleted, and the key
    // of a at row 2 is replaced, so order decides the outcome. The save comes last and must write
    // the final state: 4 + 9 = 13 bytes for the one key of a, and 4 for the empty b. Row -3 checks
    // that rows keep their sign.
    syncTestEditorSetKey(editor, "b", 4, 1.0f, 0);
    syncTestEditorSetRow(editor, 80);
    syncTestEditorSetKey(editor, "a", 2, 3.0f, 2);
    syncTestEditorPause(editor, 1);
    syncTestEditorSetKey(editor, "a", 2, 7.0f, 3);
    syncTestEditorDeleteKey(editor, "b", 4);
    syncTestEditorSetRow(editor, -3);
    syncTestEditorSave(editor);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(calls.events, (std::vector<std::string>{"row 80", "pause 1", "row -3"}));
    ASSERT_EQ(a->key_count, 1);
    EXPECT_EQ(a->keys[0].value, 7.0f);
    EXPECT_EQ(a->keys[0].type, KEY_SQUARE);
    EXPECT_EQ(b->key_count, 0);
    EXPECT_EQ(fs::file_size(dir + "sync_a.track"), 13u);
    EXPECT_EQ(fs::file_size(dir + "sync_b.track"), 4u);
}

TEST_F(DeviceTest, HalfArrivedCommandWaitsForTheRest)
{
    connectEditor();
    sync_track *t = requestTrack("t");
    std::vector<uint8_t> message = setKey(0, 9, 2.0f, 1);
    // The first 5 of 14 bytes are the command and the track number. The update must neither wait
    // for the rest nor drop what it has read, since the second part makes sense only as a
    // continuation.
    syncTestEditorSendRaw(editor, message.data(), 5);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(update(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(t->key_count, 0);
    syncTestEditorSendRaw(editor, message.data() + 5, message.size() - 5);
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(t->key_count, 1);
}

TEST_F(DeviceTest, RowIsReportedOncePerChangePlayingOrPausedButNeverEchoed)
{
    connectEditor();
    // Rows 5, 6, 7 and 10 are reported. The repeated 5 and 7 are not news, and 9 came from the
    // editor itself, so the later update at row 9 sends nothing. No track is requested in this
    // test, so the received bytes are just the four row messages, each a 3 and the row in four
    // bytes.
    EXPECT_EQ(update(5), 0);
    EXPECT_EQ(update(5), 0);
    EXPECT_EQ(update(6), 0);
    calls.playing = 0;
    EXPECT_EQ(update(7), 0) << "a seek while paused reaches the editor";
    EXPECT_EQ(update(7), 0);
    syncTestEditorSetRow(editor, 9);
    EXPECT_EQ(update(7), 0) << "the editor's own row is not sent back to it";
    EXPECT_EQ(update(9), 0);
    calls.playing = 1;
    EXPECT_EQ(update(10), 0);
    ASSERT_TRUE(syncTestEditorWaitRows(editor, 4, WAIT_MS));
    EXPECT_EQ(syncTestEditorRows(editor), (std::vector<int>{5, 6, 7, 10}));
    std::vector<uint8_t> expected = {3, 0, 0, 0, 5, 3, 0, 0, 0, 6, 3, 0, 0, 0, 7, 3, 0, 0, 0, 10};
    EXPECT_EQ(syncTestEditorReceived(editor), expected);
}

TEST_F(DeviceTest, ReconnectEmptiesTracksAndAsksAgainInCreationOrder)
{
    syncTestEditorSetKey(editor, "second", 1, 2.0f, 0);
    connectEditor();
    requestTrack("first");
    sync_track *second = requestTrack("second");
    requestTrack("third");
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(second->key_count, 1);

    // The failed update notices the lost link but leaves the keys, so playback can go on with
    // them. The reconnect empties the tracks at once, and the keys return only with the update
    // after the editor has answered again.
    syncTestEditorDisconnect(editor);
    EXPECT_EQ(update(), -1);
    EXPECT_EQ(second->key_count, 1) << "keys stay until a reconnect succeeds";

    ASSERT_EQ(connect(), 0);
    EXPECT_EQ(second->key_count, 0);
    ASSERT_TRUE(syncTestEditorWaitRequests(editor, 3, WAIT_MS));
    EXPECT_EQ(syncTestEditorRequests(editor), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(update(), 0);
    EXPECT_EQ(second->key_count, 1);
    EXPECT_EQ(syncTestEditorConnections(editor), 2);
}

TEST_F(DeviceTest, HostileEditorInputEndsTheConnectionWithOneLine)
{
    // The device has one track, number 0, so track 1 is already out of range. Track 0xffffffff
    // must be treated as a large unsigned number and not as -1. Command 2 is known only in the
    // other direction, from device to editor.
    struct Case {
        std::vector<uint8_t> bytes;
        std::string line;
    } cases[] = {
        {{0x07}, "ERROR: Editor sent unknown command byte 0x07\n"},
        {{0x02, 0, 0, 0, 1, 'x'}, "ERROR: Editor sent unknown command byte 0x02\n"},
        {setKey(1, 3, 1.0f, 1), "ERROR: Editor command set key refused (no such track): track:1 row:3 value:1 type:1; "
                                "1 tracks\n"},
        {setKey(0xffffffff, 3, 1.0f, 1), "ERROR: Editor command set key refused (no such track): track:4294967295 "
                                         "row:3 value:1 type:1; 1 tracks\n"},
        {setKey(0, 3, 1.0f, 4), "ERROR: Editor command set key refused (no such interpolation type): track:0 row:3 "
                                "value:1 type:4; 1 tracks\n"},
        {{1, 0, 0, 0, 0, 0, 0, 0, 9}, "ERROR: Editor command delete key refused (no key at that row): track:0 row:9; "
                                      "1 tracks\n"},
        {{1, 0, 0, 0, 5, 0, 0, 0, 9}, "ERROR: Editor command delete key refused (no such track): track:5 row:9; "
                                      "1 tracks\n"},
    };
    for (const Case &c : cases) {
        // The refused input of the case before closed the link, so each case connects again, which
        // also empties the track. The track is created just once and asked for again by the
        // reconnect.
        connectEditor();
        if (device->data.num_tracks == 0) {
            requestTrack("only");
        }
        // A valid key goes in front of the bad bytes, so that one update has to apply it and then
        // end the connection.
        std::vector<uint8_t> message = setKey(0, 1, 5.0f, 0);
        message.insert(message.end(), c.bytes.begin(), c.bytes.end());
        syncTestEditorSendRaw(editor, message.data(), message.size());
        logCaptureStart();
        EXPECT_EQ(update(), -1) << c.line;
        std::string out = logCaptureStop();
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(countOccurrences(out, "ERROR:"), 1) << out;
        EXPECT_EQ(device->socket_fd, SYNC_SOCKET_NONE);
        EXPECT_EQ(device->data.track_list[0]->key_count, 1) << "commands before the bad one still apply";
    }
}

// Checks what the editor-stream fuzz target checks: every track's keys by strictly increasing row,
// of a known interpolation type; returns the number of keys.
long checkTracks(const sync_device *device)
{
    long keys = 0;
    for (int t = 0; t < device->data.num_tracks; t++) {
        const sync_track *track = device->data.track_list[t];
        for (int i = 0; i < track->key_count; i++) {
            EXPECT_LT((int)track->keys[i].type, 4) << "track " << t << " key " << i;
            if (i > 0) {
                EXPECT_LT(track->keys[i - 1].row, track->keys[i].row) << "track " << t << " key " << i;
            }
        }
        keys += track->key_count;
    }
    return keys;
}

TEST_F(DeviceTest, GarbageFloodKeepsTheTracksSortedAndEachUpdateBounded)
{
    connectEditor();
    requestTrack("a");
    requestTrack("b");
    // A fixed seed, so that a failing round can be repeated with the same C library.
    srand(7);
    int applied = 0, refused = 0;
    for (int round = 0; round < 40; round++) {
        // Mostly commands that apply (keys set and deleted on both tracks, rows and pauses), mixed with
        // refused ones and bytes of no command at all.
        std::vector<uint8_t> junk;
        for (int piece = 0; piece < 30; piece++) {
            // Of the eight kinds, 0 to 3 set a key, 4 and 5 delete one, and 6 and 7 add a single
            // stray byte. If that byte is a command with arguments, it takes the following bytes
            // as its own and shifts all that comes after.
            int kind = rand() % 8;
            // About one time in 16 a track from 2 to 4 is chosen, which does not exist, as only
            // two were created.
            uint32_t track = rand() % 16 == 0 ? 2 + rand() % 3 : rand() % 2;
            int32_t row = rand() % 40;
            if (kind < 4) {
                // Types run from 0 to 4, and 4 is refused as unknown.
                std::vector<uint8_t> key = setKey(track, row, (float)(rand() % 100), (uint8_t)(rand() % 5));
                junk.insert(junk.end(), key.begin(), key.end());
            } else if (kind < 6) {
                std::vector<uint8_t> key = setKey(track, row, 0, 0);
                key[0] = 1;  // delete key: the command byte, track and row
                junk.insert(junk.end(), key.begin(), key.begin() + 9);
            } else {
                junk.push_back((uint8_t)(rand() % 7));
            }
        }
        // Taken anew in each round, after a possible reconnect has emptied the tracks, so the
        // difference measures this one update.
        long before = checkTracks(device);
        syncTestEditorSendRaw(editor, junk.data(), junk.size());
        logCaptureStart();
        int result = update();
        logCaptureStop();
        long after = checkTracks(device);
        EXPECT_LE(after - before, SYNC_UPDATE_COMMAND_LIMIT) << "round " << round;
        // A link that counts as up must have a socket.
        EXPECT_TRUE(device->link != SYNC_LINK_UP || device->socket_fd != SYNC_SOCKET_NONE) << "round " << round;
        applied += after != before;
        if (result != 0) {
            refused++;
            EXPECT_EQ(device->socket_fd, SYNC_SOCKET_NONE) << "round " << round;
            // A refused round closes the link, and the connection made here lets the next round
            // start without leftover bytes of this one.
            ASSERT_EQ(connect(), 0);
        }
    }
    // Both counts must be above 0, or the flood would have tested only one side, applying or
    // refusing.
    EXPECT_GT(applied, 0) << "some rounds changed the keys";
    EXPECT_GT(refused, 0) << "some rounds were refused";
}

}  // namespace

namespace {

// The delete-key message for a track number.
std::vector<uint8_t> deleteKey(uint32_t track, int32_t row)
{
    std::vector<uint8_t> message{1};
    for (uint32_t word : {track, (uint32_t)row}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            message.push_back((uint8_t)(word >> shift));
        }
    }
    return message;
}

// Copies the two keyed track files of tests/fixtures/sync (horizon.pulse and horizon.brightness, as
// an editor saved them) into dir, named for a device whose base is dir + "sync".
std::vector<std::string> copyFixtureTracks(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(std::string(SOURCE_DIR) + "/tests/fixtures/sync")) {
        fs::copy_file(entry.path(), dir + entry.path().filename().generic_string());
        names.push_back(entry.path().filename().generic_string());
    }
    return names;
}

TEST_F(DeviceTest, SavingNeverEmptiesAFileWhoseKeysTheEditorDidNotDelete)
{
    std::vector<std::string> files = copyFixtureTracks(dir);
    ASSERT_EQ(files.size(), 2u);
    std::string pulse = dir + "sync_horizon.pulse.track", brightness = dir + "sync_horizon.brightness.track";
    std::string pulseBytes = readFileBytes(pulse), brightnessBytes = readFileBytes(brightness);
    // A file of 4 bytes holds only the count of an empty track, so this makes sure there are keys
    // to lose.
    ASSERT_GT(pulseBytes.size(), 4u);
    connectEditor();
    // The test editor has no keys for these tracks, so after the update they are empty in the
    // device while two of their files are not.
    requestTrack("horizon.pulse");
    requestTrack("horizon.brightness");
    requestTrack("fresh");
    EXPECT_EQ(update(), 0);

    logCaptureStart();
    // Neither a key set nor one deleted has arrived, so this save has nothing to write, not even a
    // file for the new track.
    sync_device_save_changed_tracks(device);
    std::string shutdownLog = logCaptureStop();
    EXPECT_EQ(readFileBytes(pulse), pulseBytes);
    EXPECT_EQ(readFileBytes(brightness), brightnessBytes);
    EXPECT_FALSE(fs::exists(dir + "sync_fresh.track")) << "an untouched track is not written at shutdown";
    EXPECT_EQ(shutdownLog, "") << "untouched tracks are not even considered";

    // An explicit save covers unchanged tracks too. The two with keys in their files are kept with
    // a warning each, and only the one without a file is written, as a bare count of 4 bytes.
    syncTestEditorSave(editor);
    setVerbose(1);
    logCaptureStart();
    EXPECT_EQ(update(), 0);
    std::string saveLog = logCaptureStop();
    EXPECT_EQ(readFileBytes(pulse), pulseBytes) << "the explicit save keeps the keys too";
    EXPECT_EQ(readFileBytes(brightness), brightnessBytes);
    EXPECT_EQ(fs::file_size(dir + "sync_fresh.track"), 4u) << "a track without file is written by the save";
    EXPECT_NE(saveLog.find("WARNING: Track file '" + pulse +
                           "' kept: track 'horizon.pulse' is empty but the editor deleted none of its keys\n"),
              std::string::npos)
        << saveLog;
    EXPECT_EQ(countOccurrences(saveLog, "WARNING:"), 2) << saveLog;
}

TEST_F(DeviceTest, ShutdownWritesOnlyTheTracksTheEditorChanged)
{
    // Sizes follow from 4 bytes for the count and 9 for each key: 13 for one, 4 for none, and 22
    // for two, since the second key at row 7 replaces the first. A key set and then deleted leaves
    // the track empty but changed, so its file is written.
    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> commands;  // to track 0, horizon.pulse
        long pulseSize;                              // -1: the fixture's bytes
    } cases[] = {
        {"nothing", {}, -1},
        {"a key set", {setKey(0, 7, 2.0f, 1)}, 13},
        {"a key set and deleted", {setKey(0, 7, 2.0f, 1), deleteKey(0, 7)}, 4},
        {"a key set twice", {setKey(0, 7, 2.0f, 1), setKey(0, 7, 3.0f, 1), setKey(0, 2, 1.0f, 0)}, 22},
    };
    for (const Case &c : cases) {
        // Files and device are both made anew, so that neither saved keys nor marks of changes
        // carry over from the case before.
        fs::remove_all(dir);
        fs::create_directories(dir);
        copyFixtureTracks(dir);
        std::string pulse = dir + "sync_horizon.pulse.track", brightness = dir + "sync_horizon.brightness.track";
        std::string pulseBytes = readFileBytes(pulse), brightnessBytes = readFileBytes(brightness);
        sync_device_free(device);
        device = sync_device_new((dir + "sync").c_str());
        connectEditor();
        // Requested first, so that it becomes track 0, which the commands of the cases address.
        requestTrack("horizon.pulse");
        requestTrack("horizon.brightness");
        for (const std::vector<uint8_t> &command : c.commands) {
            syncTestEditorSendRaw(editor, command.data(), command.size());
        }
        EXPECT_EQ(update(), 0) << c.what;
        sync_device_save_changed_tracks(device);
        if (c.pulseSize < 0) {
            EXPECT_EQ(readFileBytes(pulse), pulseBytes) << c.what;
        } else {
            EXPECT_EQ((long)fs::file_size(pulse), c.pulseSize) << c.what;
        }
        // The other track got no command, so its file must stay the same byte for byte in each
        // case.
        EXPECT_EQ(readFileBytes(brightness), brightnessBytes) << c.what;
    }
}

// Keys the editor deleted before its link dropped are deleted from the file too.
TEST_F(DeviceTest, DeletionsBeforeAReconnectReachTheFile)
{
    copyFixtureTracks(dir);
    std::string pulse = dir + "sync_horizon.pulse.track";
    ASSERT_GT(fs::file_size(pulse), 4u);
    connectEditor();
    requestTrack("horizon.pulse");
    // Setting and deleting leaves no key but marks the track as changed by the editor, which
    // allows its file to be emptied.
    for (const std::vector<uint8_t> &command : {setKey(0, 7, 2.0f, 1), deleteKey(0, 7)}) {
        syncTestEditorSendRaw(editor, command.data(), command.size());
    }
    EXPECT_EQ(update(), 0);
    syncTestEditorDisconnect(editor);
    EXPECT_EQ(update(), -1);
    // Connecting again empties the track for a second time. The save must still know that the
    // editor's deletion came earlier, or it would keep the old file as it does for untouched
    // tracks.
    ASSERT_EQ(connect(), 0);
    ASSERT_TRUE(syncTestEditorWaitRequests(editor, 1, WAIT_MS));
    EXPECT_EQ(update(), 0);
    sync_device_save_changed_tracks(device);
    EXPECT_EQ(fs::file_size(pulse), 4u) << "the deletion is not lost with the link";
}

TEST_F(DeviceTest, EditsOfOneUpdateKeepTheirArrivalOrder)
{
    // Set, delete and set at one row must end with the last value; applying all deletions last
    // would lose it. Keys that arrive for rows 9, 4 and -2 are stored in ascending order, with the
    // negative row first.
    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> commands;
        std::vector<float> values;  // of the keys after the update, by row
    } cases[] = {
        {"set, delete, set", {setKey(0, 5, 1.0f, 0), deleteKey(0, 5), setKey(0, 5, 3.0f, 0)}, {3.0f}},
        {"set, delete", {setKey(0, 5, 1.0f, 0), deleteKey(0, 5)}, {}},
        {"descending rows", {setKey(0, 9, 9.0f, 0), setKey(0, 4, 4.0f, 0), setKey(0, -2, -2.0f, 0)},
         {-2.0f, 4.0f, 9.0f}},
        {"replace", {setKey(0, 9, 9.0f, 0), setKey(0, 9, 1.0f, 0)}, {1.0f}},
    };
    connectEditor();
    sync_track *t = requestTrack("t");
    for (const Case &c : cases) {
        // The link and the track are shared by the cases, so the keys of the one before are
        // removed here.
        sync_clear_keys(t);
        for (const std::vector<uint8_t> &command : c.commands) {
            syncTestEditorSendRaw(editor, command.data(), command.size());
        }
        ASSERT_EQ(update(), 0) << c.what;
        std::vector<float> values;
        for (int i = 0; i < t->key_count; i++) {
            values.push_back(t->keys[i].value);
            EXPECT_TRUE(i == 0 || t->keys[i - 1].row < t->keys[i].row) << c.what;
        }
        EXPECT_EQ(values, c.values) << c.what;
    }
}

TEST_F(DeviceTest, KeyBurstArrivesOverSeveralUpdatesEachWithinTheLimit)
{
    constexpr int BURST = 100000;
    connectEditor();
    sync_track *t = requestTrack("burst");
    std::vector<uint8_t> bytes;
    // Rows arrive from 100000 down to 1, so each new key belongs in front of those already stored,
    // the hardest order for a sorted list.
    for (int i = 0; i < BURST; i++) {
        std::vector<uint8_t> message = setKey(0, BURST - i, (float)i, 1);
        bytes.insert(bytes.end(), message.begin(), message.end());
    }
    // Sent from a second thread, because 1.4 million bytes can fill the socket buffers, and the
    // sender may then have to wait until the updates below have read some.
    std::thread sender([this, &bytes] { syncTestEditorSendRaw(editor, bytes.data(), bytes.size()); });
    int updates = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline ends the loop if keys stop arriving; the count after the join then fails the
    // test.
    while (t->key_count < BURST && std::chrono::steady_clock::now() < deadline) {
        int before = t->key_count;
        ASSERT_EQ(update(), 0);
        ASSERT_LE(t->key_count - before, SYNC_UPDATE_COMMAND_LIMIT) << "one update applies at most the limit";
        // Updates that found nothing to read do not count towards the minimum checked below.
        updates += t->key_count > before ? 1 : 0;
    }
    sender.join();
    ASSERT_EQ(t->key_count, BURST);
    EXPECT_GE(updates, BURST / SYNC_UPDATE_COMMAND_LIMIT);
    // Sorted by row, index i holds row i + 1, which was sent as number BURST - 1 - i with that
    // number as its value: index 0 is row 1 with the value 99999.
    for (int i = 0; i < BURST; i++) {
        ASSERT_EQ(t->keys[i].row, i + 1);
        ASSERT_EQ(t->keys[i].value, (float)(BURST - 1 - i));
    }
}

TEST_F(DeviceTest, SilentEditorLeavesEveryPollPending)
{
    syncTestEditorSetGreeting(editor, nullptr);
    sync_device_set_editor_mode(device, 1);
    unsigned short port = syncTestEditorGetPort(editor);
    sync_link_state state = sync_device_poll_connection(device, "127.0.0.1", port);
    // A poll does not wait for the connection, so it may take several until the link gets as far
    // as the greeting.
    for (int i = 0; i < 200 && state == SYNC_LINK_CONNECTING; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state = sync_device_poll_connection(device, "127.0.0.1", port);
    }
    ASSERT_EQ(state, SYNC_LINK_GREETING) << "connected, our greeting sent";
    long long started = device->link_started_ms;
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(sync_device_poll_connection(device, "127.0.0.1", port), SYNC_LINK_GREETING)
            << "a poll returns with the greeting still awaited";
    }
    EXPECT_NE(device->socket_fd, SYNC_SOCKET_NONE);
    // Sleeps past the timeout, so that the next poll must give up and close the socket.
    std::this_thread::sleep_for(std::chrono::milliseconds(SYNC_GREETING_TIMEOUT_MS + 50));
    EXPECT_EQ(sync_device_poll_connection(device, "127.0.0.1", port), SYNC_LINK_DOWN) << "given up after the timeout";
    EXPECT_EQ(device->socket_fd, SYNC_SOCKET_NONE);

    syncTestEditorSetGreeting(editor, "hello, demo!");
    state = sync_device_poll_connection(device, "127.0.0.1", port);
    EXPECT_GT(device->link_started_ms, started) << "the next attempt starts a second after the last one";
    // A thousand polls 2 ms apart last at least two seconds, which leaves time for the pause of
    // one second between attempts.
    for (int i = 0; i < 1000 && state != SYNC_LINK_UP; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state = sync_device_poll_connection(device, "127.0.0.1", port);
    }
    EXPECT_EQ(state, SYNC_LINK_UP);
}

TEST_F(DeviceTest, RefusedAttemptsAreRetriedAtMostOnceASecond)
{
    unsigned short port = syncTestEditorGetPort(editor);
    syncTestEditorStop(editor);
    editor = nullptr;
    sync_device_set_editor_mode(device, 1);
    // Any state but down will do as a start, so that the loop polls at least once. It ends when
    // the refused attempt has been noticed.
    sync_link_state state = SYNC_LINK_CONNECTING;
    for (int i = 0; i < 1000 && state != SYNC_LINK_DOWN; i++) {
        state = sync_device_poll_connection(device, "127.0.0.1", port);
    }
    ASSERT_EQ(state, SYNC_LINK_DOWN);
    long long started = device->link_started_ms;
    // These polls follow without a sleep, so they fall within the pause after the failed attempt.
    // An unchanged start time shows that they only report the link as down.
    for (int i = 0; i < 50; i++) {
        EXPECT_EQ(sync_device_poll_connection(device, "127.0.0.1", port), SYNC_LINK_DOWN);
    }
    EXPECT_EQ(device->link_started_ms, started) << "no new attempt within the retry interval";
}

}  // namespace
