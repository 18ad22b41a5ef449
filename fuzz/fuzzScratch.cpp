/*
 * Gives a fuzz target one temporary directory per process, made by the first call that needs a
 * path and deleted by an exit handler. Files are written there by name, so a new input replaces
 * the last one.
 */
#include "fuzzScratch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// Removes the scratch directory at exit.
static void removeScratch()
{
    std::error_code ignored;
    std::filesystem::remove_all(fuzzScratchDir(), ignored);
}

const std::string &fuzzScratchDir()
{
    static std::string dir;
    if (dir.empty()) {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/demoengine-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            fprintf(stderr, "no scratch directory under %s\n", pattern.c_str());
            abort();
        }
        dir = pattern + "/";
        // Registered once dir is constructed, so the handler runs before dir is destroyed and can
        // still read the path.
        atexit(removeScratch);
    }
    return dir;
}

std::string fuzzWriteFile(const char *name, const uint8_t *data, size_t size)
{
    std::string path = fuzzScratchDir() + name;
    // The temporary stream closes as this statement ends, so the bytes are written out before the
    // path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write((const char *)data, (std::streamsize)size);
    return path;
}

std::string fuzzReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fuzzCheck(bool holds, const char *what)
{
    if (!holds) {
        fprintf(stderr, "fuzz property failed: %s\n", what);
        abort();
    }
}
