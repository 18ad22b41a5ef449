// File-system calls with POSIX; the Windows build has its own file.
#include "system/io/fileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

int fileReplace(const char *from, const char *to)
{
    return rename(from, to) == 0 ? 0 : -1;
}

int directoryCreate(const char *path)
{
    return mkdir(path, 0777) == 0 || errno == EEXIST ? 0 : -1;
}

int fileSame(const char *a, const char *b)
{
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void pathUseSlashes(char *)
{
}

// Says why a file of that mode is not read: null for a regular file.
static const char *irregularReason(mode_t mode)
{
    if (S_ISREG(mode)) {
        return nullptr;
    }
    if (S_ISDIR(mode)) {
        return "it is a directory, not a regular file";
    }
    if (S_ISFIFO(mode)) {
        return "it is a named pipe, not a regular file";
    }
    return S_ISCHR(mode) || S_ISBLK(mode) ? "it is a device, not a regular file" : "it is not a regular file";
}

FILE *fileOpenRegular(const char *path, const char **refusal)
{
    // NOTE: opened without waiting, then examined through the open descriptor: a named pipe would
    // block a plain open until a writer came, and a check by name before the open could be raced.
    int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        *refusal = nullptr;
        return nullptr;
    }
    struct stat info;
    *refusal = fstat(descriptor, &info) != 0 ? "it cannot be examined" : irregularReason(info.st_mode);
    int flags = *refusal ? -1 : fcntl(descriptor, F_GETFL);
    if (*refusal || flags == -1 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        close(descriptor);
        return nullptr;
    }
    FILE *file = fdopen(descriptor, "rb");
    if (!file) {
        *refusal = nullptr;
        close(descriptor);
    }
    return file;
}

int fileStampRead(const char *path, FileStamp *stamp)
{
    struct stat info;
    if (stat(path, &info) != 0) {
        return 0;
    }
    *stamp = {(int64_t)info.st_mtim.tv_sec, (int64_t)info.st_mtim.tv_nsec, (int64_t)info.st_size,
              (uint64_t)info.st_ino};
    return 1;
}

int pathAbsolute(const char *path, char *absolute, size_t size)
{
    return size >= PATH_MAX && realpath(path, absolute) != nullptr;
}

int pathRootLength(const char *path)
{
    return path[0] == '/' ? 1 : 0;
}
