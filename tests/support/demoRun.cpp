/*
 * Builds a throwaway demo folder and runs the binary on it as a child process whose output lands
 * in a log file. Both run and start go through spawn: run waits for the end and returns the log,
 * while start keeps the pid in child for waitForOutput, signal and wait, which therefore need
 * start first. The sync port reaches a child through its environment, so setSyncPort does not
 * affect one already running.
 */
#include "demoRun.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "glContext.h"
#include "system/rocket/synceditor.h"

namespace fs = std::filesystem;

int reserveLoopbackPort(unsigned short *port)
{
    // The zeroed address asks for port 0, which lets the system pick a free one; getsockname then
    // tells which. Close-on-exec keeps spawned demos from holding the socket too.
    int socketFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (socketFd < 0 || bind(socketFd, (sockaddr *)&address, sizeof(address)) != 0 ||
        getsockname(socketFd, (sockaddr *)&address, &size) != 0) {
        if (socketFd >= 0) {
            close(socketFd);
        }
        return -1;
    }
    *port = ntohs(address.sin_port);
    return socketFd;
}

DemoTree::DemoTree(const std::string &fixture)
{
    root = tree.root();
    if (!fixture.empty()) {
        fs::copy(fs::path(TEST_FIXTURES_DIR) / fixture, root, fs::copy_options::recursive);
    }
    // The link puts the binary's start path inside the tree. create_symlink throws if the name
    // exists, so a fixture must not contain a demoengine entry.
    fs::create_symlink(DEMOENGINE_BINARY, fs::path(root) / "demoengine");
    fs::create_directories(fs::path(root) / "cwd");
    reservedSocket = reserveLoopbackPort(&port);
    EXPECT_GE(reservedSocket, 0) << "no loopback port for the tree's runs";
}

DemoTree::~DemoTree()
{
    // child is -1 when nothing was started or wait has collected it. The blocking waitpid makes
    // sure the killed process is gone before the tree member is destroyed.
    if (child > 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    if (reservedSocket >= 0) {
        close(reservedSocket);
    }
}

void DemoTree::setSyncPort(unsigned short editorPort)
{
    port = editorPort;
}

unsigned short DemoTree::syncPort() const
{
    return port;
}

void DemoTree::addDocsExample(const std::string &name) const
{
    // NOTE: the example's js/engine.js is a link to the bundled library; the copy holds the file.
    fs::copy(fs::path(SOURCE_DIR) / "docs/examples" / name / "data", fs::path(root) / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

void DemoTree::write(const std::string &relative, const std::string &contents) const
{
    tree.write(relative, contents);
}

std::string DemoTree::path(const std::string &relative) const
{
    return (fs::path(root) / relative).generic_string();
}

pid_t DemoTree::spawn(const std::vector<std::string> &args, const std::string &outputFile) const
{
    std::string binary = path("demoengine");
    // The pointers refer into binary and args, so both must stay alive and unchanged until execv,
    // which also needs the closing null.
    std::vector<char *> argv;
    argv.push_back((char *)binary.c_str());
    for (const std::string &arg : args) {
        argv.push_back((char *)arg.c_str());
    }
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        // The working directory is not the tree, so every name resolves through the start path.
        if (chdir(path("cwd").c_str()) != 0) {
            _exit(126);
        }
        // Opened after chdir, so outputFile has to be absolute. The two dup2 calls share one file
        // offset, which keeps stdout and stderr from overwriting each other.
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        // NOTE: tests that read the display or send it input own DEMO_WINDOW_X, DEMO_WINDOW_Y one at a
        // time; the others run side by side with their windows at the corner, clear of it.
        const char *place = getenv("DEMOENGINE_TEST_WINDOW");
        std::string position = place && strcmp(place, "corner") == 0
                                   ? "0,0"
                                   : std::to_string(DEMO_WINDOW_X) + "," + std::to_string(DEMO_WINDOW_Y);
        setenv("SDL_VIDEO_WINDOW_POS", position.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv(SYNC_EDITOR_PORT_VARIABLE, std::to_string(port).c_str(), 1);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and buffered output copied
        // from the test process; 127 is distinct from the 126 of a failed chdir.
        _exit(127);
    }
    return pid;
}

// Waits for a process with a deadline; its status, or -1 after killing it.
static int waitWithTimeout(pid_t pid, int timeoutSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An exit status of 3 comes back as 3 and death by SIGTERM (15) as 143; neither form is
    // negative, which leaves -1 free for the timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads a whole file.
static std::string readAll(const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

DemoResult DemoTree::run(const std::vector<std::string> &args, int timeoutSeconds) const
{
    std::string outputFile = path("run.log");
    pid_t pid = spawn(args, outputFile);
    int status = waitWithTimeout(pid, timeoutSeconds);
    return {status, readAll(outputFile)};
}

void DemoTree::start(const std::vector<std::string> &args)
{
    child = spawn(args, path("background.log"));
}

std::string DemoTree::output() const
{
    return readAll(path("background.log"));
}

bool DemoTree::waitForOutput(const std::string &text, int timeoutSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (output().find(text) != std::string::npos) {
            return true;
        }
        // The process may print the text and exit between the read above and this check, so the
        // log is read once more before giving up.
        if (waitpid(child, nullptr, WNOHANG) != 0) {
            return output().find(text) != std::string::npos;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void DemoTree::signal(int number) const
{
    kill(child, number);
}

int DemoTree::wait(int timeoutSeconds)
{
    int status = waitWithTimeout(child, timeoutSeconds);
    // Keeps the destructor from sending SIGKILL to a pid already collected, which the system may
    // have given to another process.
    child = -1;
    return status;
}

