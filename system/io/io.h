// Data file paths: names resolve under the data directory (data/ beside the executable, or the
// folder given with --data), with a lower-case fallback and PNG in place of JPEG and BMP; change
// checks; whole-file reads.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int PATH_SIZE = 2048;  // bytes of every path buffer, terminator included

// Remembers the directory of the executable; returns 0, or -1 when it does not fit.
int setStartPath(const char *executablePath);
// Returns the executable's directory with its last '/', or "".
const char *getStartPath();
// --data: plays the demo in that folder instead of data/ beside the executable; 0 refuses it with a line.
int setDataPath(const char *directory);
// Forgets a --data folder: names resolve beside the executable again.
void clearDataPath();
// Returns 1 when a --data folder was given.
int isDataPathGiven();
// Returns the data directory with its last '/': the --data folder, or the start path and "data/".
const char *getDataPath();
// Resolves a data file name to an openable path (a registry block, or the name itself).
char *getFilePath(const char *filename);
// Returns -1 when the file can't be examined, 1 when newer than *storedTime, else 0; stores its time
// (nanoseconds where the platform keeps them).
int fileIsModified(const char *path, int64_t *storedTime);
// Returns 1 when a file name ends with ending, compared without regard to case.
int fileNameEndsWith(const char *filename, const char *ending);
// Opens a resolved path for reading in binary mode. Anything but a regular file (a named pipe, a
// directory, a device) is refused with one error line naming it, without waiting on it; null then,
// and null without a line when nothing can be opened there (the caller reports a missing file).
FILE *fileOpenForReading(const char *path);
// Reads a whole data file as text into a heap buffer the caller frees; null when missing or empty.
char *readFile(const char *filename, unsigned *length);
// Reads a whole file whose path is already resolved, as readFile does.
char *readResolvedFile(const char *path, unsigned *length);
// Returns 1 when path names a regular file of no bytes.
int fileIsEmpty(const char *path);
