// synctesteditor: a line-driven sync editor for trying a demo in tool mode
// without a full editor. Start it, then start the demo with --tool (with --port, give the demo the
// same port as DEMOENGINE_SYNC_PORT; --port 0 picks a free one and prints it).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "syncTestEditor.h"

// Reads commands from stdin line by line and turns each into one call on a SyncTestEditor, whose
// own thread talks to the demo. main starts the editor, points its log at stdout and loops until
// end of input or quit, then stops it. Demo events can therefore appear between the replies to
// commands.
constexpr unsigned short DEFAULT_PORT = 1338;

static const char HELP[] =
    "Commands, one a line:\n"
    "  key TRACK ROW VALUE [TYPE]  set a key (TYPE 0 hold, 1 linear, 2 smooth, 3 square)\n"
    "  del TRACK ROW               delete a key\n"
    "  row ROW                     move the demo to a row\n"
    "  pause 0|1                   play or pause the demo\n"
    "  save                        make the demo save its tracks\n"
    "  raw HEX...                  send bytes as given, for example: raw 07 ff\n"
    "  disconnect                  drop the demo (it reconnects)\n"
    "  help, quit\n";

// Sends the bytes written in hex after "raw".
static int sendHex(SyncTestEditor *editor, const char *text)
{
    std::vector<unsigned char> bytes;
    char *end = nullptr;
    // strtoul skips the blanks before each number and leaves end at text when no digits follow,
    // which ends the loop. For " 07 ff" it yields 7, then 255, then stops at the newline. A larger
    // number keeps its low eight bits, so 1ff is sent as ff.
    for (unsigned long byte = strtoul(text, &end, 16); end != text; byte = strtoul(text, &end, 16)) {
        bytes.push_back((unsigned char)byte);
        text = end;
    }
    return syncTestEditorSendRaw(editor, bytes.data(), bytes.size());
}

// Carries out one command line; 0 to quit.
static int runCommand(SyncTestEditor *editor, const char *line)
{
    char track[1024];
    int row = 0, type = 1, flag = 0;
    float value = 0;
    // Stays -1 for commands that send nothing, such as help and disconnect, so that only a real 0
    // from a send prints the notice below.
    int sent = -1;
    // Three matches are enough because TYPE is optional: "key cam 16 1.5" leaves type at 1,
    // linear. A line with fewer fields falls through to the help text.
    if (sscanf(line, "key %1023s %d %f %d", track, &row, &value, &type) >= 3) {
        sent = syncTestEditorSetKey(editor, track, row, value, type);
    } else if (sscanf(line, "del %1023s %d", track, &row) == 2) {
        sent = syncTestEditorDeleteKey(editor, track, row);
    } else if (sscanf(line, "row %d", &row) == 1) {
        sent = syncTestEditorSetRow(editor, row);
    } else if (sscanf(line, "pause %d", &flag) == 1) {
        sent = syncTestEditorPause(editor, flag);
    } else if (strncmp(line, "save", 4) == 0) {
        sent = syncTestEditorSave(editor);
    } else if (strncmp(line, "raw", 3) == 0) {
        sent = sendHex(editor, line + 3);
    } else if (strncmp(line, "disconnect", 10) == 0) {
        syncTestEditorDisconnect(editor);
    } else if (strncmp(line, "quit", 4) == 0) {
        return 0;
    } else {
        fputs(HELP, stdout);
    }
    if (sent == 0) {
        printf("(not sent: no demo connected, or it has not asked for that track)\n");
    }
    // Output to a pipe is buffered in blocks, so without the flush a program driving this tool
    // would wait for the reply.
    fflush(stdout);
    return 1;
}

int main(int argc, char **argv)
{
    unsigned short port = DEFAULT_PORT;
    if (argc == 3 && strcmp(argv[1], "--port") == 0) {
        port = (unsigned short)atoi(argv[2]);
    } else if (argc != 1) {
        fprintf(stderr, "usage: %s [--port PORT]\n", argv[0]);
        return 1;
    }
    SyncTestEditor *editor = syncTestEditorStart(port);
    if (!editor) {
        fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", (unsigned)port);
        return 1;
    }
    syncTestEditorSetLog(editor, stdout);
    // Asks the editor for the port, since with --port 0 the number chosen by the system differs
    // from the local variable.
    printf("Listening on 127.0.0.1:%u\n%s", (unsigned)syncTestEditorGetPort(editor), HELP);
    fflush(stdout);
    char line[4096];
    while (fgets(line, sizeof(line), stdin) && runCommand(editor, line)) {
    }
    syncTestEditorStop(editor);
    return 0;
}
