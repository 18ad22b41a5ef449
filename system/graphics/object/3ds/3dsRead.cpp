#include "system/graphics/object/3ds/3dsRead.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <lib3ds/file.h>
#include <lib3ds/io.h>

#include "system/graphics/object/3ds/3dsChunks.h"
#include "system/io/fileSystem.h"

// The bytes the model reader reads, and its position in them.
struct MemoryStream {
    const uint8_t *data;
    size_t size;
    size_t position;
    int error;
};

// NOTE: the reader keeps a nesting record of its own that a failed read leaves unbalanced, and it
// overflows after a few failures. Reads of checked bytes therefore never fail on the stream:
// what lies past the end reads as zeros, and the stream reports no error.
static Lib3dsBool streamError(void *)
{
    return LIB3DS_FALSE;
}

static long streamSeek(void *self, long offset, Lib3dsIoSeek origin)
{
    MemoryStream *stream = (MemoryStream *)self;
    long base = origin == LIB3DS_SEEK_SET ? 0 : origin == LIB3DS_SEEK_CUR ? (long)stream->position : (long)stream->size;
    if (offset < -base || base + offset > (long)stream->size) {
        stream->error = 1;
        return -1;
    }
    stream->position = (size_t)(base + offset);
    return 0;
}

static long streamTell(void *self)
{
    return (long)((MemoryStream *)self)->position;
}

static size_t streamRead(void *self, void *buffer, size_t size)
{
    MemoryStream *stream = (MemoryStream *)self;
    size_t available = stream->size - stream->position;
    size_t count = size < available ? size : available;
    memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    memset((uint8_t *)buffer + count, 0, size - count);
    return size;
}

static size_t streamWrite(void *self, const void *, size_t)
{
    ((MemoryStream *)self)->error = 1;
    return 0;
}

static struct {
    unsigned failures;  // checked files the model reader still refused
} modelRead;

Lib3dsFile *modelReadChecked(const uint8_t *data, size_t size)
{
    MemoryStream stream = {data, size, 0, 0};
    Lib3dsIo *io = lib3ds_io_new(&stream, streamError, streamSeek, streamTell, streamRead, streamWrite);
    if (!io) {
        return nullptr;
    }
    Lib3dsFile *file = lib3ds_file_new();
    if (file && !lib3ds_file_read(file, io)) {
        lib3ds_file_free(file);
        file = nullptr;
    }
    lib3ds_io_free(io);
    return file;
}

Lib3dsFile *modelReadMemory(const uint8_t *data, size_t size, char *reason)
{
    if (modelRead.failures >= MODEL_READER_FAILURES_MAX) {
        snprintf(reason, MODEL_CHECK_REASON_SIZE, "the model reader is off after %u failures", modelRead.failures);
        return nullptr;
    }
    if (!modelCheckChunks(data, size, reason)) {
        return nullptr;
    }
    Lib3dsFile *file = modelReadChecked(data, size);
    if (!file) {
        modelRead.failures++;
        snprintf(reason, MODEL_CHECK_REASON_SIZE, "the model reader refused its contents");
    }
    return file;
}

Lib3dsFile *modelReadFile(const char *path, char *reason)
{
    const char *refusal = nullptr;
    FILE *handle = fileOpenRegular(path, &refusal);
    if (!handle) {
        snprintf(reason, MODEL_CHECK_REASON_SIZE, "%s", refusal ? refusal : "it cannot be opened");
        return nullptr;
    }
    // Read in blocks up to one byte more than allowed, which tells a file that is too large.
    constexpr size_t BLOCK_SIZE = 1u << 16;
    std::vector<uint8_t> bytes;
    size_t size = 0;
    while (size <= MODEL_FILE_SIZE_MAX) {
        bytes.resize(size + BLOCK_SIZE);
        size_t count = fread(bytes.data() + size, 1, BLOCK_SIZE, handle);
        size += count;
        if (count < BLOCK_SIZE) {
            break;
        }
    }
    int failed = ferror(handle);
    fclose(handle);
    if (failed) {
        snprintf(reason, MODEL_CHECK_REASON_SIZE, "it cannot be read");
        return nullptr;
    }
    return modelReadMemory(bytes.data(), size, reason);
}
