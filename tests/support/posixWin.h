// Included ahead of every test source of the Windows build: the few POSIX calls the
// tests use to make scratch files and set variables, in terms of the C runtime.
#pragma once

#ifdef __cplusplus
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/utime.h>

// Fills the trailing XXXXXX of pattern with a fresh suffix; the call number keeps them apart.
static inline void testFillPattern(char *pattern, unsigned attempt)
{
    size_t length = strlen(pattern);
    if (length < 6) {
        return;
    }
    static unsigned counter = 0;
    unsigned value = ((unsigned)_getpid() * 7919u) ^ (++counter * 104729u) ^ (attempt * 31u);
    for (size_t i = length - 6; i < length; i++) {
        pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[value % 36];
        value = value / 36 + (unsigned)i * 17u;
    }
}

// Creates a new directory from a pattern ending in XXXXXX; the pattern, or null.
static inline char *testMkdtemp(char *pattern)
{
    std::string original(pattern);
    for (unsigned attempt = 0; attempt < 100; attempt++) {
        strcpy(pattern, original.c_str());
        testFillPattern(pattern, attempt);
        if (_mkdir(pattern) == 0) {
            return pattern;
        }
    }
    return nullptr;
}

// Creates and opens a new file from a pattern ending in XXXXXX; its descriptor, or -1.
static inline int testMkstemp(char *pattern)
{
    std::string original(pattern);
    for (unsigned attempt = 0; attempt < 100; attempt++) {
        strcpy(pattern, original.c_str());
        testFillPattern(pattern, attempt);
        int handle = _open(pattern, _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, 0600);
        if (handle >= 0) {
            return handle;
        }
    }
    return -1;
}

// Sets an environment variable, keeping an existing value unless overwrite is set.
static inline int testSetenv(const char *name, const char *value, int overwrite)
{
    if (!overwrite && getenv(name)) {
        return 0;
    }
    return _putenv_s(name, value);
}

// Removes an environment variable.
static inline int testUnsetenv(const char *name)
{
    return _putenv_s(name, "");
}

#define mkdtemp testMkdtemp
#define mkstemp testMkstemp
#define setenv testSetenv
#define unsetenv testUnsetenv
#endif
