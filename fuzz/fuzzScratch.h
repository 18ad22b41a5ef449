// What every fuzz target shares: a scratch directory of its own process for the
// files an input becomes, removed when the process ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The scratch directory of this process, with a trailing slash; made on first use.
const std::string &fuzzScratchDir();
// Writes the bytes to a file of that name in the scratch directory; its path.
std::string fuzzWriteFile(const char *name, const uint8_t *data, size_t size);
// Reads a whole file; empty when it is missing.
std::string fuzzReadFile(const std::string &path);
// Stops the run with a message when a property of the engine fails: the fuzzer keeps the input.
void fuzzCheck(bool holds, const char *what);
