// Runs the demoengine binary on a demo tree in a temporary directory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tempTree.h"

struct DemoResult {
    int status;          // exit status, or 128 + signal
    std::string output;  // standard output and standard error
};

class DemoTree {
public:
    // Copies tests/e2e/fixtures/<fixture> (none when empty) into a new temporary directory.
    explicit DemoTree(const std::string &fixture = "");
    ~DemoTree();
    // Copies the bundled script library (data/js/engine.js) and the demo docs/examples/<name>/data
    // into the tree, as an author starts a demo folder.
    void addDocsExample(const std::string &name) const;
    // Writes a file under the tree, creating its directories.
    void write(const std::string &relative, const std::string &contents) const;
    // Returns the absolute path of a file under the tree.
    std::string path(const std::string &relative) const;
    // Runs the binary to its end (killed after timeoutSeconds) and returns status and output.
    DemoResult run(const std::vector<std::string> &args, int timeoutSeconds = 60) const;
    // Starts the binary in the background; its output goes to a file in the tree.
    void start(const std::vector<std::string> &args);
    // Waits until the running binary's output contains text; false on timeout or exit.
    bool waitForOutput(const std::string &text, int timeoutSeconds = 30);
    // Returns what the running binary has printed so far.
    std::string output() const;
    // Points the binary's runs from now on at a sync editor listening on port (the test editor's).
    void setSyncPort(unsigned short port);
    // Returns the sync editor port the binary is given: a port of the tree's own where nothing listens
    // (so a tool-mode run finds no editor, whatever other tests run beside it), or setSyncPort's.
    unsigned short syncPort() const;
    // Sends a signal to the running binary (SDL turns SIGTERM into a quit request).
    void signal(int number) const;
    // Waits for the running binary to end; its status, or -1 when killed after the timeout.
    int wait(int timeoutSeconds = 30);

private:
    TempTree tree;
    std::string root;
    pid_t child = -1;
    int reservedSocket = -1;  // bound and not listening, so a connection to its port is refused
    unsigned short port = 0;
    pid_t spawn(const std::vector<std::string> &args, const std::string &outputFile) const;
};

// Binds a loopback TCP socket to a free port without listening on it, so a connection to the port is
// refused for as long as the socket is open; the socket (close it), or -1.
int reserveLoopbackPort(unsigned short *port);

// Where the binary's window opens on the display, away from the GL tests' windows at the origin.
constexpr int DEMO_WINDOW_X = 1000;
constexpr int DEMO_WINDOW_Y = 600;

// Reads an RGBA pixel of the display's root window at x, y from the top left.
uint32_t screenPixel(int x, int y);
// Reads an RGBA pixel of the binary's window at x, y from its top left.
uint32_t demoWindowPixel(int x, int y);
