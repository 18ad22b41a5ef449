// The few file-system calls whose form differs between platforms: replacing a file by
// another in one step, creating a directory, telling whether two names are one file and
// the directory separator of executable paths.
#pragma once

// Puts the file from in the place of to in one step, replacing it; 0, or -1 with to untouched.
int fileReplace(const char *from, const char *to);
// Creates a directory; 0 when it was made or already exists, else -1 with errno set.
int directoryCreate(const char *path);
// Returns 1 when both names exist and are the same file.
int fileSame(const char *a, const char *b);
// Turns the platform's own directory separators in path into '/'.
void pathUseSlashes(char *path);
