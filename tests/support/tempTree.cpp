/*
 * Gives a test its own scratch directory: mkdtemp picks a unique name, path and write work below
 * it, and the destructor deletes it.
 */
#include "tempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TempTree::TempTree()
{
    std::string pattern = (fs::temp_directory_path() / "demoengine-test-XXXXXX").generic_string();
    // Replaces the X characters in the string's own buffer, so pattern must be writable.
    const char *made = mkdtemp(pattern.data());
    if (!made) {
        ADD_FAILURE() << "no temporary directory could be made under " << fs::temp_directory_path();
        return;
    }
    rootPath = fs::absolute(made).generic_string();
}

TempTree::~TempTree()
{
    // Empty when no directory was made; then there is nothing to remove.
    if (!rootPath.empty()) {
        // With an error code remove_all reports failure without throwing a filesystem error out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(rootPath, ignored);
    }
}

std::string TempTree::path(const std::string &relative) const
{
    return relative.empty() ? rootPath : rootPath + "/" + relative;
}

std::string TempTree::write(const std::string &relative, const std::string &contents) const
{
    fs::path file = path(relative);
    fs::create_directories(file.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete when the
    // path is returned.
    std::ofstream(file, std::ios::binary) << contents;
    return file.generic_string();
}
