// File-system calls with POSIX; the Windows build has its own file.
#include "system/io/fileSystem.h"

#include <cerrno>
#include <cstdio>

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
