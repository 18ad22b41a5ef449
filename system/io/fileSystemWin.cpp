// File-system calls with the Windows API: rename does not replace an existing file there,
// the C library's stat has no file identity, and a device is told from a file by its handle.
#include "system/io/fileSystem.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <direct.h>
#include <windows.h>

constexpr uint64_t WINDOWS_TICKS_TO_1970 = 116444736000000000ull;  // 100 ns steps from 1601 to 1970

// Converts a name in the program's code page to UTF-16; empty when it cannot.
static std::wstring wideName(const char *name)
{
    int size = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (size <= 0) {
        return std::wstring();
    }
    std::wstring wide((size_t)size, L'\0');
    MultiByteToWideChar(CP_ACP, 0, name, -1, &wide[0], size);
    wide.resize((size_t)size - 1);
    return wide;
}

int fileReplace(const char *from, const char *to)
{
    std::wstring source = wideName(from), target = wideName(to);
    if (source.empty() || target.empty()) {
        return -1;
    }
    return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

int directoryCreate(const char *path)
{
    return _mkdir(path) == 0 || errno == EEXIST ? 0 : -1;
}

// Reads the volume and file index of an existing file; 1 on success.
static int fileIdentity(const char *name, BY_HANDLE_FILE_INFORMATION *info)
{
    std::wstring wide = wideName(name);
    if (wide.empty()) {
        return 0;
    }
    HANDLE file = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    int ok = GetFileInformationByHandle(file, info) != 0;
    CloseHandle(file);
    return ok;
}

int fileSame(const char *a, const char *b)
{
    BY_HANDLE_FILE_INFORMATION first, second;
    return fileIdentity(a, &first) && fileIdentity(b, &second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

void pathUseSlashes(char *path)
{
    for (char *c = path; *c; c++) {
        if (*c == '\\') {
            *c = '/';
        }
    }
}

FILE *fileOpenRegular(const char *path, const char **refusal)
{
    // NOTE: named pipes live outside the file system here (\\.\pipe\), but a directory or a device
    // name (CON, NUL) must not be read as a file either.
    std::wstring wide = wideName(path);
    DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *refusal = nullptr;
        return nullptr;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *refusal = "it is a directory, not a regular file";
        return nullptr;
    }
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *refusal = nullptr;
        return nullptr;
    }
    DWORD type = GetFileType(handle);
    CloseHandle(handle);
    if (type != FILE_TYPE_DISK) {
        *refusal = type == FILE_TYPE_PIPE ? "it is a named pipe, not a regular file"
                                          : "it is a device, not a regular file";
        return nullptr;
    }
    *refusal = nullptr;
    return _wfopen(wide.c_str(), L"rb");
}

int fileStampRead(const char *path, FileStamp *stamp)
{
    // NOTE: the attributes give the time in 100 ns steps without opening the file; no file number
    // comes with them, so a rename-over save shows by its time and size.
    std::wstring wide = wideName(path);
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &info)) {
        return 0;
    }
    // NOTE: the time counts from 1601; seconds since 1970, as on Linux, keep a stamp in nanoseconds
    // within 64 bits (from 1601 they would overflow) and let callers compare it with time().
    uint64_t ticks = ((uint64_t)info.ftLastWriteTime.dwHighDateTime << 32) | info.ftLastWriteTime.dwLowDateTime;
    ticks = ticks > WINDOWS_TICKS_TO_1970 ? ticks - WINDOWS_TICKS_TO_1970 : 0;
    uint64_t size = ((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    *stamp = {(int64_t)(ticks / 10000000), (int64_t)(ticks % 10000000) * 100, (int64_t)size, 0};
    return 1;
}

int pathAbsolute(const char *path, char *absolute, size_t size)
{
    if (!_fullpath(absolute, path, size)) {
        return 0;
    }
    pathUseSlashes(absolute);
    return 1;
}

int pathRootLength(const char *path)
{
    int drive = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
    if (drive) {
        return path[2] == '/' || path[2] == '\\' ? 3 : 0;
    }
    return path[0] == '/' || path[0] == '\\' ? 1 : 0;
}
