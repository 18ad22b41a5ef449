// An in-process demo for tests: a temporary data tree with the bundled script
// library, the script host started on it, and the player driven frame by frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tempTree.h"

class ScriptedDemo {
public:
    // Creates the tree with data/js/engine.js from the bundled demo; verbose logging on.
    ScriptedDemo();
    // Takes player, host and registry down and removes the tree.
    ~ScriptedDemo();
    // Writes a file under the tree, creating its directories.
    void write(const std::string &relative, const std::string &contents) const;
    // Writes data/js/demo.js with the given settings and timeline function bodies.
    void writeDemo(const std::string &settings, const std::string &timeline) const;
    // Returns the absolute path of a file under the tree.
    std::string path(const std::string &relative) const;
    // Opens a window of that size, starts the script host (runs the settings) and initialises the player;
    // in tool mode the files loaded are watched, as at start-up; beforeInit runs just before the effects load.
    void start(int width = 64, int height = 64, const std::function<void()> &beforeInit = nullptr);
    // Draws one frame at a demo time with the clock paused there (the frame is forced).
    void frameAt(float seconds);
    // Moves a file's modification time into the future, as an editor's save would.
    void touchLater(const std::string &relative, int seconds) const;
    // Sets a file's modification time to the nanosecond.
    void setModified(const std::string &relative, int64_t seconds, long nanoseconds) const;
    // Runs the file watch as the frames of tool mode do, until a changed file has held still and is taken up.
    void watchFiles() const;

private:
    TempTree tree;
    std::string root;
    bool started = false;
};
