// The few file-system calls whose form differs between platforms: replacing a file by
// another in one step, creating a directory, telling whether two names are one file and
// the directory separator of executable paths, opening only regular files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// What tells one version of a file from another.
struct FileStamp {
    int64_t seconds, nanoseconds;  // last modification
    int64_t size;
    uint64_t identity;  // the file's own number: a save that renames a new file over the old one changes it
};

// Puts the file from in the place of to in one step, replacing it; 0, or -1 with to untouched.
int fileReplace(const char *from, const char *to);
// Creates a directory; 0 when it was made or already exists, else -1 with errno set.
int directoryCreate(const char *path);
// Returns 1 when both names exist and are the same file.
int fileSame(const char *a, const char *b);
// Turns the platform's own directory separators in path into '/'.
void pathUseSlashes(char *path);
// Opens path for reading in binary mode when it is a regular file. Null otherwise: *refusal says why
// when something else is there ("it is a named pipe, not a regular file"), and is null when nothing
// can be opened there (missing, no permission). Never waits on a named pipe or a device.
FILE *fileOpenRegular(const char *path, const char **refusal);
// Reads a file's stamp; 1, or 0 when it cannot be examined (missing, or being replaced).
int fileStampRead(const char *path, FileStamp *stamp);
// Writes the absolute form of path with '/' separators into absolute; 1, or 0 when it cannot be formed.
int pathAbsolute(const char *path, char *absolute, size_t size);
// Returns the length of the root that starts an absolute path ("/", or "C:/" on Windows); 0 when
// the path is relative.
int pathRootLength(const char *path);
