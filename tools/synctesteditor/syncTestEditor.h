// A small sync editor for tests and authors: it listens on a loopback port,
// greets one demo at a time, answers the demo's track requests with the keys
// it holds, and sends rows, pauses, saves, key edits or any bytes on request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SyncTestEditor;

constexpr int SYNC_TEST_EDITOR_POLL_MS = 10;  // how often the editor's thread looks for news

// Starts listening on 127.0.0.1:port (0 picks a free port); null when it can't.
SyncTestEditor *syncTestEditorStart(unsigned short port);
// Stops listening, drops the demo and frees the editor.
void syncTestEditorStop(SyncTestEditor *editor);
// Returns the port the editor listens on.
unsigned short syncTestEditorGetPort(const SyncTestEditor *editor);
// Prints what the demo says and does to out (null: quiet).
void syncTestEditorSetLog(SyncTestEditor *editor, FILE *out);
// Sets the answer to the demo's greeting for the next connections; null answers nothing.
void syncTestEditorSetGreeting(SyncTestEditor *editor, const char *answer);

// Stores a key and sends it when the connected demo has asked for the track; 1 when sent.
int syncTestEditorSetKey(SyncTestEditor *editor, const char *track, int row, float value, int type);
// Forgets a key and sends the delete when the connected demo has asked for the track; 1 when sent.
int syncTestEditorDeleteKey(SyncTestEditor *editor, const char *track, int row);
// Moves the demo to a row; 1 when sent.
int syncTestEditorSetRow(SyncTestEditor *editor, int row);
// Pauses (1) or plays (0) the demo; 1 when sent.
int syncTestEditorPause(SyncTestEditor *editor, int flag);
// Asks the demo to save its tracks; 1 when sent.
int syncTestEditorSave(SyncTestEditor *editor);
// Sends bytes as they are, well-formed or not; 1 when sent.
int syncTestEditorSendRaw(SyncTestEditor *editor, const void *bytes, size_t size);
// Drops the connected demo; the editor then waits for the next one.
void syncTestEditorDisconnect(SyncTestEditor *editor);

// Waits until count demos have been greeted since the start; 1 when they were in time.
int syncTestEditorWaitConnections(SyncTestEditor *editor, int count, int timeoutMs);
// Waits until the connected demo has asked for count tracks; 1 when it did in time.
int syncTestEditorWaitRequests(SyncTestEditor *editor, size_t count, int timeoutMs);
// Waits until the demo has reported count rows since the start; 1 when it did in time.
int syncTestEditorWaitRows(SyncTestEditor *editor, size_t count, int timeoutMs);
// Returns the names of the tracks the connected demo asked for, in order (their wire numbers).
std::vector<std::string> syncTestEditorRequests(SyncTestEditor *editor);
// Returns every row the demo reported since the start.
std::vector<int> syncTestEditorRows(SyncTestEditor *editor);
// Returns the bytes the connected demo sent after its greeting.
std::vector<uint8_t> syncTestEditorReceived(SyncTestEditor *editor);
// Returns the number of demos greeted since the start.
int syncTestEditorConnections(SyncTestEditor *editor);
