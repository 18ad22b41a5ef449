// A temporary directory for one test: made empty at construction, removed with everything in it at
// destruction. Every test that writes files works in one, never in the checked-in data/.
#pragma once

#include <string>

class TempTree {
public:
    // Makes a new directory under the system's temporary directory.
    TempTree();
    // Removes the directory and what it holds.
    ~TempTree();
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;
    // Returns the directory's absolute path, with '/' separators and no trailing one.
    const std::string &root() const { return rootPath; }
    // Returns the absolute path of a file under the directory.
    std::string path(const std::string &relative) const;
    // Writes a file under the directory, creating its directories; returns its path.
    std::string write(const std::string &relative, const std::string &contents) const;

private:
    std::string rootPath;
};
