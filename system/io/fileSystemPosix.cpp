// File-system calls with POSIX; the Windows build has its own file.
#include "system/io/fileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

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
