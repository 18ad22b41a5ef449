// Reading a 3DS model from bytes in memory: the chunk check first, then the model reader on the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct Lib3dsFile;

// Each failure of the model reader on checked bytes unbalances a fixed-size nesting record it keeps;
// after this many no further model is read, rather than letting the record overflow.
constexpr unsigned MODEL_READER_FAILURES_MAX = 4;

// Reads bytes that passed the chunk check with the model reader; null when it refuses them.
Lib3dsFile *modelReadChecked(const uint8_t *data, size_t size);
// Returns the model the bytes hold, or null with reason (MODEL_CHECK_REASON_SIZE bytes) saying why.
Lib3dsFile *modelReadMemory(const uint8_t *data, size_t size, char *reason);
// Reads a whole file of at most MODEL_FILE_SIZE_MAX bytes and returns its model, or null with reason.
Lib3dsFile *modelReadFile(const char *path, char *reason);
